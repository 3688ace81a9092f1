// Speed of the sweep alone, on the internal bank: branch evaluations (points x
// values) per second, on one thread and on every core.
#include "internal_bank.h"
#include "sweep.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace bypass {
namespace {

// Keeps what the outlets receive, so that nothing of the sweep is optimised away.
struct CountingOutlets : SweepOutlets {
    double sum = 0;
    int turns = 0;
    void curveStart(double, double z) override { sum += z; }
    void curvePoint(double, double z) override { sum += z; }
    void curvePoints(const double*, const double* z, int count) override {
        if (count > 0) {
            sum += z[count - 1];
        }
    }
    void turningPoint(const TurningPoint&) override { ++turns; }
    void resonanceList(const std::vector<double>&) override {}
};

struct SweepWorkload {
    double values;
    double resistance;
    SweepRange range;
};

// The sweeps of the whole-run workloads (run_bench): W1 N = 500 from 10^6 to
// 10^9 Hz at " .01 %" (270,002 points); W2 the same from 10^5 to 10^10 at
// " .001 % *"; W3 as W2 with R = 0.00005, so the step is ten times finer
// again (45,000,003 points); W4 N = 2 as W1.
const SweepWorkload sweepWorkloads[] = {
    {500, 0.01, {6, 9, 0.0001}},
    {500, 0.01, {5, 10, 0.00001}},
    {500, 0.00005, {5, 10, 0.000001}},
    {2, 0.01, {6, 9, 0.0001}},
};

// Arguments: the workload, then 1 for every core or 0 for one thread.
void sweepAlone(benchmark::State& state) {
    const SweepWorkload& workload = sweepWorkloads[state.range(0) - 1];
    setSweepOnAllCores(state.range(1) != 0);
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, workload.values, 1, workload.resistance);
    const double points = static_cast<double>(sweepPointCount(workload.range));
    for (auto _ : state) {
        CountingOutlets outlets;
        sweepImpedance(*bank, workload.values, workload.range, outlets);
        benchmark::DoNotOptimize(outlets.sum);
    }
    setSweepOnAllCores(true);
    state.counters["branches/s"] =
        benchmark::Counter(points * workload.values * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(
        points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(sweepAlone)
    ->ArgNames({"W", "allCores"})
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bypass

BENCHMARK_MAIN();
