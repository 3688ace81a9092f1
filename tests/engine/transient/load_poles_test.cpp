// The partial fractions of the load's impedance against the circuit's own
// impedance, summed branch by branch along the frequency axis.
#include "engine/transient/load_poles.h"

#include "tests/engine/transient/transient_nets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

// A vrmInductance of 0 makes the VRM purely resistive, which also changes the number of poles
// expected.
struct PolesCase {
    const char* name;
    int parts;
    bool plane;
    bool spreading;
    double vrmInductance;
};

class LoadPolesTest : public ::testing::TestWithParam<PolesCase> {};

TEST_P(LoadPolesTest, ReproducesTheNetImpedanceAndDecays) {
    const PolesCase& c = GetParam();
    TestNet net;
    net.vrmInductance = c.vrmInductance;
    // The seed follows the part count, so each size has its own bank and a failure repeats.
    net.parts = randomParts(c.parts, 17u + static_cast<unsigned>(c.parts));
    if (c.plane) {
        net.planeCapacitance = 20e-9;
    }
    if (c.spreading) {
        net.spreading = SpreadingModel{50e-12, 0.5e-3};
    }
    const NetCircuit circuit = testCircuit(net);
    const LoadPolesResult result = loadPoles(circuit);
    ASSERT_TRUE(result.poles) << result.error;
    const LoadPoles& poles = *result.poles;
    for (const auto& p : poles.poles) {
        EXPECT_LT(p.real(), 0) << "a passive net with loss decays";
    }
    // A branch adds two poles, the VRM one, the plane one, and without the
    // plane the inductance at high frequency takes one away.
    size_t expected = 2 * static_cast<size_t>(c.parts) + (c.vrmInductance != 0 ? 1 : 0);
    if (c.plane) {
        expected += 1;
    } else if (c.vrmInductance != 0) {
        // With no plane at the node, the currents of the inductive branches and the VRM must add
        // up to the load current, so one of them is not independent.
        expected -= 1;
    }
    // For example, one_part gives 2 + 1 - 1 = 2, plane 6 + 1 + 1 = 8 and resistive_vrm 24 + 0 + 1
    // = 25. The count holds only while no two parts share the same values;
    // SamePartsAddUpAsOneBranch covers that case.
    EXPECT_EQ(poles.poles.size(), expected);
    // Steps of 7% give about 300 points over nine decades, and the bound is relative so that deep
    // resonances are held as tightly as the peaks.
    for (double f = 1e2; f < 1e11; f *= 1.07) {
        const double omega = 2 * pi * f;
        const std::complex<double> direct = netImpedance(circuit, omega);
        const std::complex<double> expanded = polesImpedance(poles, {0, omega});
        EXPECT_LT(std::abs(expanded - direct), 1e-8 * std::abs(direct)) << "at " << f << " Hz";
    }
    // The sweep starts at 100 Hz, so s = 0 needs its own check.
    EXPECT_NEAR(polesImpedance(poles, {0, 0}).real(), poles.dcOhms, 1e-9 * poles.dcOhms);
}

INSTANTIATE_TEST_SUITE_P(Nets, LoadPolesTest,
                         ::testing::Values(PolesCase{"one_part", 1, false, false, 1e-9},
                                           PolesCase{"plane", 3, true, false, 1e-9},
                                           PolesCase{"spreading", 8, false, true, 2e-9},
                                           PolesCase{"resistive_vrm", 12, true, true, 0},
                                           PolesCase{"fifty", 50, true, true, 1e-9},
                                           PolesCase{"five_hundred", 500, true, true, 1e-9},
                                           PolesCase{"five_hundred_no_plane", 500, false, true,
                                                     1e-9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadPoles, SamePartsAddUpAsOneBranch) {
    TestNet twice;
    // Counting each part alone would give 2 * 2 + 1 - 1 = 4 poles, but equal branches resonate
    // together and must reduce to the 2 of a single part with count 2.
    twice.parts = {{1e-6, 1e-9, 5e-3, 1}, {1e-6, 1e-9, 5e-3, 1}};
    TestNet once;
    once.parts = {{1e-6, 1e-9, 5e-3, 2}};
    const LoadPolesResult a = loadPoles(testCircuit(twice));
    const LoadPolesResult b = loadPoles(testCircuit(once));
    ASSERT_TRUE(a.poles && b.poles);
    EXPECT_EQ(a.poles->poles.size(), b.poles->poles.size());
}

} // namespace
} // namespace bypass
