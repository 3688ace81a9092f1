#include "engine/net/power_net.h"

#include <gtest/gtest.h>

#include <complex>

namespace bypass {
namespace {

using Complex = std::complex<double>;

const std::vector<std::pair<double, double>> x5r0805{
    {0.0, 10e-6}, {3.3, 7.5e-6}, {6.0, 5.5e-6}, {12.0, 2.7e-6}};

TEST(DcBias, ReadsTheCurveAtItsPointsAndLinearlyBetweenThem) {
    bool extrapolated = true;
    EXPECT_EQ(deratedCapacitance(x5r0805, 3.3, &extrapolated), 7.5e-6);
    EXPECT_FALSE(extrapolated);
    EXPECT_EQ(deratedCapacitance(x5r0805, 0.0, &extrapolated), 10e-6);
    EXPECT_FALSE(extrapolated);
    EXPECT_EQ(deratedCapacitance(x5r0805, 12.0, &extrapolated), 2.7e-6);
    EXPECT_FALSE(extrapolated);
    // 9 V lies halfway from 6 V to 12 V: (5.5 + 2.7) / 2 = 4.1 uF.
    EXPECT_NEAR(deratedCapacitance(x5r0805, 9.0, &extrapolated), 4.1e-6, 1e-18);
    EXPECT_FALSE(extrapolated);
    // 5 V: 7.5 + (5.5 - 7.5) x (1.7 / 2.7) = 6.2407 uF.
    EXPECT_NEAR(deratedCapacitance(x5r0805, 5.0), 6.24074074e-6, 1e-14);
}

TEST(DcBias, HoldsTheEndValuesAndSaysSo) {
    bool extrapolated = false;
    EXPECT_EQ(deratedCapacitance(x5r0805, 15.0, &extrapolated), 2.7e-6);
    EXPECT_TRUE(extrapolated);
    const std::vector<std::pair<double, double>> fromOneVolt{{1.0, 4e-6}, {2.0, 3e-6}};
    EXPECT_EQ(deratedCapacitance(fromOneVolt, 0.5, &extrapolated), 4e-6);
    EXPECT_TRUE(extrapolated);
    const std::vector<std::pair<double, double>> onePoint{{2.0, 3e-6}};
    EXPECT_EQ(deratedCapacitance(onePoint, 2.0, &extrapolated), 3e-6);
    EXPECT_FALSE(extrapolated);
    EXPECT_EQ(deratedCapacitance(onePoint, 3.0, &extrapolated), 3e-6);
    EXPECT_TRUE(extrapolated);
}

// Two capacitors of one value, every element of the net, at w = 1e6 rad/s,
// where every reactance is a round number:
//   branch: R 1, ESL 1.5 uH + mounting 0.5 uH (j2), C derated from 2.2 uF to
//           1 uF at the 5 V rail (-j1): 1 + j1, so Y = 0.5 - j0.5 each, 1 - j1 for two
//   VRM: 1 ohm + 1 uH: 1 + j1, Y = 0.5 - j0.5
//   plane: 1 uF with tan(delta) 0.5: Y = 0.5 + j1
//   Y = 2 - j0.5, 1/Y = (8 + j2) / 17
//   spreading: 0.1 ohm + 100 nH: 0.1 + j0.1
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
        net.mountingInductanceHenries = 0.3e-6; // the part's own value replaces it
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

TEST(PowerNet, ImpedanceOfAOneValueNetWorkedByHand) {
    const HandNet hand;
    const NetCircuit circuit = applyNet(hand.net, hand.bank, 1);
    EXPECT_EQ(circuit.entries[1].capacitanceFarads, 1e-6);
    EXPECT_EQ(circuit.entries[1].capacitanceSource, NetValueSource::FromBiasCurve);
    EXPECT_EQ(circuit.entries[1].mountingInductanceHenries, 0.5e-6);
    EXPECT_EQ(circuit.effectiveBank.inductance[1], 2e-6);
    const Complex z = netImpedance(circuit, 1e6);
    EXPECT_NEAR(z.real(), 8.0 / 17 + 0.1, 1e-12);
    EXPECT_NEAR(z.imag(), 2.0 / 17 + 0.1, 1e-12);
}

TEST(PowerNet, EachElementLeftOutIsAbsent) {
    HandNet hand;
    hand.net.vrm.reset();
    hand.net.plane.reset();
    hand.net.spreading.reset();
    const NetCircuit circuit = applyNet(hand.net, hand.bank, 1);
    // The two branches alone: 1 / (1 - j1) = 0.5 + j0.5.
    const Complex z = netImpedance(circuit, 1e6);
    EXPECT_NEAR(z.real(), 0.5, 1e-12);
    EXPECT_NEAR(z.imag(), 0.5, 1e-12);
    EXPECT_EQ(shuntAdmittance(circuit, 1e6), Complex(0, 0));
}

TEST(PowerNet, AnEmptyNetLeavesTheBankAsItIs) {
    const HandNet hand;
    const PowerNet empty;
    EXPECT_TRUE(empty.empty());
    const NetCircuit circuit = applyNet(empty, hand.bank, 1);
    EXPECT_EQ(circuit.effectiveBank.capacitance, hand.bank.capacitance);
    EXPECT_EQ(circuit.effectiveBank.inductance, hand.bank.inductance);
    EXPECT_FALSE(circuit.hasShuntElements());
    EXPECT_FALSE(circuit.hasSeriesElements());
}

TEST(PowerNet, MountingOfTheNetReachesEveryPartWithoutItsOwn) {
    HandNet hand;
    hand.bank.capacitance[2] = 1e-7;
    hand.bank.inductance[2] = 4e-10;
    hand.bank.resistance[2] = 0.01;
    hand.bank.count[2] = 1;
    const NetCircuit circuit = applyNet(hand.net, hand.bank, 2);
    EXPECT_EQ(circuit.entries[2].mountingInductanceHenries, 0.3e-6);
    EXPECT_EQ(circuit.entries[2].capacitanceFarads, 1e-7);
    EXPECT_EQ(circuit.effectiveBank.inductance[2], 4e-10 + 0.3e-6);
}

} // namespace
} // namespace bypass
