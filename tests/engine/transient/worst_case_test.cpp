// The reverse-pulse bound: random loads between 0 and I never pass it, the
// worst load reaches it (in ngspice's transient analysis), and a net without
// resonance has its step's peak as its worst case.
#include "engine/transient/load_poles.h"
#include "engine/transient/ramp_step.h"
#include "engine/transient/step_response.h"

#include "tests/engine/transient/ngspice_deck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace bypass {
namespace {

TestNet resonantNet() {
    TestNet net;
    net.vrmResistance = 3e-3;
    net.vrmInductance = 0.5e-9;
    net.planeCapacitance = 10e-9;
    net.spreading = SpreadingModel{15e-12, 0.2e-3};
    net.parts = {{2.2e-6, 1.2e-9, 8e-3, 2}, {100e-9, 0.6e-9, 30e-3, 4}, {10e-9, 0.4e-9, 60e-3, 3}};
    return net;
}

// A load of full transitions between 0 and I, each taking the rise time,
// alternately up and down, at random times on a grid of `h`. Its droop by
// superposition of the ramp-step response: I x sum of +-g(t - t_k).
TEST(WorstCase, RandomLoadsNeverPassItAndTheWorstLoadReachesIt) {
    const TestNet net = resonantNet();
    const NetCircuit circuit = testCircuit(net);
    const double amps = 4, rise = 1e-9;
    const StepResponseResult result = stepResponse(circuit, {amps, rise, {}});
    ASSERT_TRUE(result.response) << result.error;
    const StepResponse& response = *result.response;
    ASSERT_GT(response.worstCaseDroopVolts, 1.2 * response.peakDroopVolts)
        << "the net should resonate enough for a load to pass its step's peak";

    const LoadPolesResult poles = loadPoles(circuit);
    ASSERT_TRUE(poles.poles);
    const RampStep step = rampStep(*poles.poles, rise);
    const double h = rise / 4;
    const auto grid = static_cast<size_t>(std::ceil(1.5 * response.spanSeconds / h));
    std::vector<double> g(grid);
    for (size_t i = 0; i < grid; ++i) {
        g[i] = rampStepAt(step, static_cast<double>(i) * h).value;
    }
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    double highest = 0;
    std::vector<size_t> edges;
    std::vector<double> droop(grid);
    for (int load = 0; load < 1000; ++load) {
        // Gaps from one rise time up to the slowest resonances.
        const double scale = std::pow(10.0, 3 * unit(random));
        edges.clear();
        size_t at = static_cast<size_t>(unit(random) * 100);
        while (at < grid) {
            edges.push_back(at);
            at += 4 + static_cast<size_t>(4 * scale * unit(random) * unit(random) * 2);
        }
        std::fill(droop.begin(), droop.end(), 0.0);
        for (size_t k = 0; k < edges.size(); ++k) {
            const double sign = k % 2 == 0 ? amps : -amps;
            for (size_t i = edges[k]; i < grid; ++i) {
                droop[i] += sign * g[i - edges[k]];
            }
        }
        const double peak = *std::max_element(droop.begin(), droop.end());
        highest = std::max(highest, peak);
        ASSERT_LE(peak, response.worstCaseDroopVolts * (1 + 1e-12)) << "load " << load;
    }
    EXPECT_GT(highest, response.peakDroopVolts);

    // The worst load in ngspice, to the time its droop reaches the bound.
    std::vector<std::pair<double, double>> corners;
    for (const TimePoint& point : response.worstLoad) {
        corners.emplace_back(point.timeSeconds, point.value);
    }
    const double stop = response.worstTimeSeconds;
    const std::filesystem::path folder = makeScratchFolder("worst_load");
    const std::vector<SpiceSample> samples =
        runSpice(folder, spiceDeck(net, corners, stop, std::min(rise / 10, stop / 300000),
                                   "droop.txt", false));
    ASSERT_FALSE(samples.empty()) << readFile((folder / "ngspice.log").string());
    double reached = 0;
    for (const SpiceSample& sample : samples) {
        if (sample.time >= stop - 2 * rise) {
            reached = std::max(reached, sample.droop);
        }
    }
    EXPECT_NEAR(reached, response.worstCaseDroopVolts, 1e-3 * response.worstCaseDroopVolts);
    if (!HasFailure()) {
        std::filesystem::remove_all(folder);
    }
}

TEST(WorstCase, ANetWithoutResonanceHasItsStepPeak) {
    // A VRM without inductance and one large capacitor without ESL: a single
    // real pole, the droop rises to its final value.
    TestNet net;
    net.vrmResistance = 5e-3;
    net.vrmInductance = 0;
    net.parts = {{1e-3, 0, 20e-3, 1}};
    const StepResponseResult result = stepResponse(testCircuit(net), {2, 1e-9, {}});
    ASSERT_TRUE(result.response) << result.error;
    const StepResponse& response = *result.response;
    EXPECT_NEAR(response.worstCaseDroopVolts, response.peakDroopVolts,
                1e-9 * response.peakDroopVolts);
    EXPECT_NEAR(response.peakDroopVolts, 2 * 5e-3, 1e-12);
}

} // namespace
} // namespace bypass
