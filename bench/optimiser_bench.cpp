// The optimiser's speed goals, timed in turn with a reference in the same run
// so that the ratio holds however busy the machine is: libraries of 5 types
// with up to 16 of each (goal: proven optimal in under 1 s) and of 8 types
// with up to 60 of each (goal: optimal, or a gap of at most one capacitor,
// within 60 s), against flat targets over 10^5 to 10^8 Hz. The reference is
// the reference kernel sweeping the library's branches, one of each, over
// 10^8 points of the band on every core (program/reference below 1: the
// search took less time than that sweep); the answer's size, its gap, the
// boxes explored and whether it is proven are counters.
#include "bench/bench_support.h"
#include "bench/reference_kernel.h"
#include "engine/optimiser/optimiser.h"
#include "engine/sweep/worker_pool.h"

#include <benchmark/benchmark.h>

namespace bypass {
namespace {

constexpr std::int64_t referencePoints = 100000000;

OptimiseProblem library(int types, int most, double targetOhms) {
    static const double c[8] = {100e-6, 22e-6, 10e-6, 4.7e-6, 1e-6, 0.47e-6, 0.1e-6, 0.01e-6};
    static const double l[8] = {3e-9, 1.5e-9, 1e-9, 0.8e-9, 0.6e-9, 0.5e-9, 0.4e-9, 0.3e-9};
    static const double r[8] = {0.003, 0.004, 0.005, 0.006, 0.01, 0.015, 0.02, 0.04};
    OptimiseProblem problem;
    for (int i = 0; i < types; ++i) {
        const int j = types == 8 ? i : i * 8 / types;
        problem.library.count[i + 1] = most;
        problem.library.capacitance[i + 1] = c[j];
        problem.library.inductance[i + 1] = l[j];
        problem.library.resistance[i + 1] = r[j];
    }
    problem.valueCount = types;
    problem.fromHz = 1e5;
    problem.toHz = 1e8;
    problem.target = flatTarget(targetOhms);
    return problem;
}

// Arguments: the number of types, the most of each, the target in
// milliohms.
void optimiseAgainstReference(benchmark::State& state, WorkerPool& pool) {
    const OptimiseProblem problem =
        library(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                static_cast<double>(state.range(2)) * 1e-3);
    OptimiseOptions options;
    options.pool = &pool;
    options.timeLimitSeconds = 60;
    CapacitorBank oneOfEach = problem.library;
    for (int i = 1; i <= static_cast<int>(problem.valueCount); ++i) {
        oneOfEach.count[i] = 1;
    }
    const BankColumns columns(oneOfEach, problem.valueCount);
    OptimiseResult result;
    timeAgainstReference(
        state, [&] { result = optimiseSelection(problem, options); },
        [&] {
            benchmark::DoNotOptimize(
                referenceSweep(columns, 2 * pi * 1e5, 3, referencePoints, pool.size()));
        });
    state.counters["capacitors"] = result.totalCount;
    state.counters["gap"] = result.objectiveValue - result.lowerBound;
    state.counters["boxes"] = static_cast<double>(result.nodes);
    state.counters["proven"] = result.status == OptimiseStatus::Optimal ? 1 : 0;
}

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    using namespace bypass;
    WorkerPool pool(hardwareThreadCount());
    benchmark::RegisterBenchmark(
        "optimiseAgainstReference",
        [&pool](benchmark::State& state) { optimiseAgainstReference(state, pool); })
        ->ArgNames({"types", "most", "mohm"})
        ->Args({5, 16, 20})
        ->Args({5, 16, 10})
        ->Args({8, 60, 10})
        ->Args({8, 60, 5})
        ->Args({8, 60, 3})
        ->Iterations(4)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
