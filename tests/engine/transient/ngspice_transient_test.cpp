// The step response and the worst case against ngspice's transient analysis
// of the same circuit (ngspice_deck.h).
#include "engine/transient/step_response.h"

#include "tests/engine/transient/ngspice_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bypass {
namespace {

// An empty spreading puts the load directly on the bank's node. The rise must stay above 0, as it
// sets both the second corner of the load current and the simulator's step.
struct SpiceCase {
    const char* name;
    int parts;
    bool plane;
    std::optional<SpreadingModel> spreading;
    double amps, rise;
};

// Builds the one net that both solvers receive, so a difference in the results cannot come from
// different part values.
TestNet spiceNet(const SpiceCase& c) {
    TestNet net;
    net.vrmResistance = 2e-3;
    net.vrmInductance = 0.3e-9;
    net.parts = randomParts(c.parts, 101u + static_cast<unsigned>(c.parts));
    for (TestPart& part : net.parts) {
        part.capacitance = std::min(part.capacitance, 10e-6); // short spans for the simulator
    }
    if (c.plane) {
        net.planeCapacitance = 15e-9;
    }
    net.spreading = c.spreading;
    return net;
}

class SpiceTransientTest : public ::testing::TestWithParam<SpiceCase> {};

TEST_P(SpiceTransientTest, PeakDroopAndItsTimeAgree) {
    const SpiceCase& c = GetParam();
    const TestNet net = spiceNet(c);
    // The empty third field leaves the time span to stepResponse; the span it reports then becomes
    // ngspice's stop time, so both cover the same interval.
    const StepResponseResult result = stepResponse(testCircuit(net), {c.amps, c.rise, {}});
    ASSERT_TRUE(result.response) << result.error;
    const StepResponse& response = *result.response;
    const double stop = response.spanSeconds;
    const std::filesystem::path folder = makeScratchFolder("spice_transient");
    // The step limit resolves the ramp with at least 20 steps and the span with at least 200,000;
    // for a 1 ns rise the second limit is the smaller one when the span is below 10 us. The output
    // name must be droop.txt, the file runSpice reads back.
    const std::vector<SpiceSample> samples =
        runSpice(folder, spiceDeck(net, {{0, 0}, {c.rise, c.amps}}, stop,
                                   std::min(c.rise / 20, stop / 200000), "droop.txt"));
    // runSpice ignores the exit status, so an empty result is the only sign of a failed run, and
    // the log is printed to explain it.
    ASSERT_FALSE(samples.empty()) << readFile((folder / "ngspice.log").string());
    const auto peak = std::max_element(
        samples.begin(), samples.end(),
        [](const SpiceSample& a, const SpiceSample& b) { return a.droop < b.droop; });
    EXPECT_NEAR(response.peakDroopVolts, peak->droop, 5e-3 * peak->droop);
    // The time gets a wider band than the voltage because the curve is flat at its peak, where a
    // tiny voltage error moves the maximum noticeably.
    EXPECT_NEAR(response.peakTimeSeconds, peak->time, 1e-2 * peak->time);
    // A failed EXPECT still gets here, while a failed ASSERT returns earlier and leaves the deck
    // and log on disk.
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Nets, SpiceTransientTest,
                         ::testing::Values(SpiceCase{"one_part", 1, false, {}, 2, 1e-9},
                                           SpiceCase{"one_part_plane", 1, true, {}, 5, 2e-9},
                                           SpiceCase{"three_parts_spreading", 3, true,
                                                     SpreadingModel{30e-12, 0.4e-3}, 3, 1e-9},
                                           SpiceCase{"ten_parts_no_plane", 10, false,
                                                     SpreadingModel{20e-12, 0.2e-3}, 4, 1e-9},
                                           SpiceCase{"twenty_parts_resistive_spreading", 20, true,
                                                     SpreadingModel{0, 0.3e-3}, 6, 0.5e-9},
                                           SpiceCase{"forty_parts", 40, true,
                                                     SpreadingModel{10e-12, 0.1e-3}, 10, 1e-9}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bypass
