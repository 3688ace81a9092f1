// The Monte Carlo of a 20-capacitor net (10,000 boards, 200 points per decade
// over 5 decades) against the reference kernel doing the same number of
// branch evaluations on every core, in turn, in the same run. The goal: the
// Monte Carlo's branch evaluations per second (refinement of the maxima not
// counted) at least 0.8 of the reference's, so the ratio program / reference
// at most 1.25.
#include "bench/bench_support.h"
#include "bench/reference_kernel.h"
#include "engine/results/impedance_export.h"
#include "engine/sweep/worker_pool.h"
#include "engine/tolerance/monte_carlo.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace bypass {
namespace {

// Four each of 10 uF, 1 uF, 100 nF, 10 nF and 1 nF with a VRM, a plane and
// mounting inductance, every part within +-10 % C, +-20 % ESL and mounting,
// +-30 % ESR.
struct TwentyCapacitorNet {
    std::unique_ptr<CapacitorBank> bank = std::make_unique<CapacitorBank>();
    PowerNet net;
    TwentyCapacitorNet() {
        const double values[5][3] = {{10e-6, 1.5e-9, 0.004},
                                     {1e-6, 0.9e-9, 0.008},
                                     {100e-9, 0.6e-9, 0.02},
                                     {10e-9, 0.5e-9, 0.05},
                                     {1e-9, 0.4e-9, 0.1}};
        for (int i = 0; i < 20; ++i) {
            bank->count[i + 1] = 1;
            bank->capacitance[i + 1] = values[i / 4][0];
            bank->inductance[i + 1] = values[i / 4][1];
            bank->resistance[i + 1] = values[i / 4][2];
        }
        net.vrm = VrmModel{};
        net.vrm->resistanceOhms = 0.002;
        net.vrm->inductanceHenries = 20e-9;
        net.plane = PlaneModel{};
        net.plane->capacitanceFarads = 5e-9;
        net.plane->lossTangent = 0.02;
        net.mountingInductanceHenries = 0.3e-9;
        net.tolerance.capacitance = 0.1;
        net.tolerance.esl = 0.2;
        net.tolerance.esr = 0.3;
        net.tolerance.mounting = 0.2;
    }
};

void monteCarloAgainstReference(benchmark::State& state, WorkerPool& pool) {
    const TwentyCapacitorNet rail;
    const NetCircuit circuit = applyNet(rail.net, *rail.bank, 20);
    MonteCarloSettings settings;
    settings.boards = 10000;
    settings.frequencies = exportFrequencies(SweepRange{5, 10, 0.0001}, 200, {});
    // A target the nominal board just meets: many boards fail, and every
    // board's maxima are searched.
    settings.targetOhms = 0.05;
    const BankColumns columns(circuit.effectiveBank, 20);
    const auto points = static_cast<std::int64_t>(settings.frequencies.size());
    std::int64_t evaluations = 0;
    timeAgainstReference(
        state,
        [&] {
            const MonteCarloResult result =
                runMonteCarlo(*rail.bank, circuit, rail.net, settings, &pool);
            evaluations = result.branchEvaluations;
            benchmark::DoNotOptimize(result.boardsMeetingTarget);
        },
        [&] {
            benchmark::DoNotOptimize(
                referenceSweep(columns, 2 * pi * 1e5, 5, settings.boards * points, pool.size()));
        });
    state.counters["branches/s"] = benchmark::Counter(static_cast<double>(evaluations) *
                                                          static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    using namespace bypass;
    WorkerPool pool(hardwareThreadCount());
    benchmark::RegisterBenchmark(
        "monteCarloAgainstReference",
        [&pool](benchmark::State& state) { monteCarloAgainstReference(state, pool); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
