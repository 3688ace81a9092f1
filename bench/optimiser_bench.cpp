// The optimiser's speed goals: libraries of 5 types with up to 16 of each, and
// of 8 types with up to 60 of each, against flat targets over 10^5 to 10^8 Hz,
// with the answer's size, gap and the boxes explored as counters.
#include "engine/optimiser/optimiser.h"
#include "engine/sweep/worker_pool.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bypass;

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

void optimise(benchmark::State& state, int types, int most, double targetOhms) {
    WorkerPool pool(hardwareThreadCount());
    OptimiseOptions options;
    options.pool = &pool;
    options.timeLimitSeconds = 60;
    const OptimiseProblem problem = library(types, most, targetOhms);
    for (auto _ : state) {
        const OptimiseResult result = optimiseSelection(problem, options);
        state.counters["capacitors"] = result.totalCount;
        state.counters["gap"] = result.objectiveValue - result.lowerBound;
        state.counters["boxes"] = static_cast<double>(result.nodes);
        state.counters["proven"] = result.status == OptimiseStatus::Optimal ? 1 : 0;
    }
}

BENCHMARK_CAPTURE(optimise, five_types_20mohm, 5, 16, 0.02)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(optimise, five_types_10mohm, 5, 16, 0.01)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(optimise, eight_types_10mohm, 8, 60, 0.01)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(optimise, eight_types_5mohm, 8, 60, 0.005)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
