// The net's contributors alone: each against its closed form.
#include "engine/net/net_contributors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace bypass {
namespace {

using Complex = std::complex<double>;

// Two capacitors of one value with every element of the net, at w = 1e6
// rad/s, where each reactance is a round number:
//   VRM: 1 ohm + 1 uH: 1 + j1
//   plane: 1 uF with tan(delta) 0.5: Y = 0.5 + j1, Z = (0.5 - j1) / 1.25 = 0.4 - j0.8
//   branch: R 1, ESL 1.5 uH + mounting 0.5 uH (j2), C derated from 2.2 uF to
//           1 uF at the 5 V rail (-j1): 1 + j1, two of them: 0.5 + j0.5
//   spreading 0.1 + j0.1 belongs to none of them.
struct HandNet {
    PowerNet net;
    CapacitorBank bank;
    HandNet() {
        net.vrm = VrmModel{1.0, 1e-6, NetValueSource::Given, std::nullopt};
        PlaneModel plane;
        plane.capacitanceFarads = 1e-6;
        plane.lossTangent = 0.5;
        net.plane = plane;
        net.spreading = SpreadingModel{1e-7, 0.1};
        net.railVoltageVolts = 5.0;
        NetPart part;
        part.entry = 1;
        part.mountingInductanceHenries = 0.5e-6;
        part.dcBias = {{0.0, 2.2e-6}, {5.0, 1e-6}};
        net.parts.push_back(part);
        bank.capacitance[1] = 2.2e-6;
        bank.inductance[1] = 1.5e-6;
        bank.resistance[1] = 1.0;
        bank.count[1] = 2;
    }
};

void expectClose(Complex actual, Complex expected) {
    EXPECT_NEAR(actual.real(), expected.real(), 1e-12) << actual;
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-12) << actual;
}

TEST(NetContributors, EachAloneWorkedByHand) {
    const HandNet hand;
    const NetCircuit circuit = applyNet(hand.net, hand.bank, 1);
    EXPECT_EQ(netContributors(circuit),
              (std::vector<NetContributor>{NetContributor::Vrm, NetContributor::Plane,
                                           NetContributor::Bank}));
    expectClose(contributorImpedance(circuit, NetContributor::Vrm, 1e6), Complex(1, 1));
    expectClose(contributorImpedance(circuit, NetContributor::Plane, 1e6), Complex(0.4, -0.8));
    expectClose(contributorImpedance(circuit, NetContributor::Bank, 1e6), Complex(0.5, 0.5));
    // In parallel, with the spreading in series, they are the net again:
    // 1 / (0.5 - j0.5 + 0.5 + j1 + 1 - j1) = (8 + j2) / 17.
    expectClose(netImpedance(circuit, 1e6), Complex(8.0 / 17 + 0.1, 2.0 / 17 + 0.1));
}

TEST(NetContributors, AnElementTheNetLeavesOutIsNoContributor) {
    HandNet hand;
    hand.net.vrm.reset();
    hand.net.plane.reset();
    const NetCircuit circuit = applyNet(hand.net, hand.bank, 1);
    EXPECT_EQ(netContributors(circuit), std::vector<NetContributor>{NetContributor::Bank});
    // Absent, it is an open circuit.
    EXPECT_TRUE(std::isinf(std::abs(contributorImpedance(circuit, NetContributor::Vrm, 1e6))));
    EXPECT_TRUE(std::isinf(std::abs(contributorImpedance(circuit, NetContributor::Plane, 1e6))));

    // A bank whose entries hold no capacitor is no contributor either.
    HandNet empty;
    empty.bank.count[1] = 0;
    const NetCircuit regulatorAndPlane = applyNet(empty.net, empty.bank, 1);
    EXPECT_EQ(netContributors(regulatorAndPlane),
              (std::vector<NetContributor>{NetContributor::Vrm, NetContributor::Plane}));
}

TEST(NetContributors, ABoardsValues) {
    // 1 mOhm with 3.2 nH, 3.81 nF of plane without loss, a 10 uF part with
    // 2 mOhm, 0.4 nH of ESL and 0.6 nH of mounting, 4 of them; at 10 MHz.
    PowerNet net;
    net.vrm = VrmModel{1e-3, 3.2e-9, NetValueSource::Given, std::nullopt};
    PlaneModel plane;
    plane.capacitanceFarads = 3.81e-9;
    net.plane = plane;
    net.mountingInductanceHenries = 0.6e-9;
    CapacitorBank bank;
    bank.capacitance[1] = 10e-6;
    bank.inductance[1] = 0.4e-9;
    bank.resistance[1] = 2e-3;
    bank.count[1] = 4;
    const NetCircuit circuit = applyNet(net, bank, 1);
    const double omega = 2 * pi * 1e7;
    // |Z_vrm| = sqrt(1e-6 + (w 3.2e-9)^2): w L = 0.2010619 ohm.
    EXPECT_NEAR(std::abs(contributorImpedance(circuit, NetContributor::Vrm, omega)), 0.2010644,
                1e-7);
    // 1 / (w C) = 4.177295 ohm.
    EXPECT_NEAR(std::abs(contributorImpedance(circuit, NetContributor::Plane, omega)), 4.177295,
                1e-6);
    // One part: 2e-3 + j(w 1e-9 - 1 / (w 10e-6)) = 2e-3 + j(0.0628319 - 0.0015915)
    // = 2e-3 + j0.0612403; four: |Z| = 0.0612729 / 4 = 0.0153182.
    EXPECT_NEAR(std::abs(contributorImpedance(circuit, NetContributor::Bank, omega)), 0.0153182,
                1e-7);
}

} // namespace
} // namespace bypass
