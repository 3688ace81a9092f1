// The step response's speed goals: a 50-entry net over its full span well
// under a second; the cost growing at most with the square of the number of
// entries (the complexity fit over 12 to 400 entries), and not with the span
// (the same net followed 10 and 100 times as long, against the net's own
// span in the same run).
#include "engine/transient/step_response.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

using namespace bypass;

// A board's net: a VRM, a plane, spreading, and `entries` parts of the usual
// sizes (1 nF to 100 uF) drawn with a fixed seed.
NetCircuit boardNet(int entries) {
    PowerNet net;
    net.vrm = VrmModel{1e-3, 1e-9, NetValueSource::Given, {}};
    PlaneModel plane;
    plane.capacitanceFarads = 20e-9;
    net.plane = plane;
    net.spreading = SpreadingModel{20e-12, 0.2e-3};
    CapacitorBank bank;
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 1; i <= entries; ++i) {
        bank.capacitance[i] = std::pow(10.0, -9 + 5 * unit(random));
        bank.inductance[i] = (0.3 + 1.5 * unit(random)) * 1e-9;
        bank.resistance[i] = std::pow(10.0, -3 + 1.5 * unit(random));
        bank.count[i] = std::floor(1 + 4 * unit(random));
    }
    return applyNet(net, bank, entries);
}

void respond(benchmark::State& state, const NetCircuit& circuit, StepLoad load) {
    for (auto _ : state) {
        const StepResponseResult result = stepResponse(circuit, load);
        if (!result.response) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        state.counters["points"] = static_cast<double>(result.response->droop.size());
        state.counters["span_s"] = result.response->spanSeconds;
        benchmark::DoNotOptimize(result.response->worstCaseDroopVolts);
    }
}

void entries(benchmark::State& state) {
    const NetCircuit circuit = boardNet(static_cast<int>(state.range(0)));
    respond(state, circuit, {5, 1e-9, {}});
    state.SetComplexityN(state.range(0));
}

void spanTimes(benchmark::State& state) {
    const NetCircuit circuit = boardNet(50);
    const StepResponseResult own = stepResponse(circuit, {5, 1e-9, {}});
    if (!own.response) {
        state.SkipWithError(own.error.c_str());
        return;
    }
    respond(state, circuit,
            {5, 1e-9, own.response->spanSeconds * static_cast<double>(state.range(0))});
}

BENCHMARK(entries)
    ->Arg(12)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Arg(400)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oAuto);
BENCHMARK(spanTimes)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
