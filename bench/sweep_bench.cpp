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

// Arguments: number of values, then 1 for every core or 0 for one thread.
void sweepInternalBank(benchmark::State& state) {
    const double valueCount = static_cast<double>(state.range(0));
    setSweepOnAllCores(state.range(1) != 0);
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, valueCount, 1, 0.01);
    const SweepRange range{6, 9, 0.0001}; // 270,002 points
    const double points = static_cast<double>(sweepPointCount(range));
    for (auto _ : state) {
        CountingOutlets outlets;
        sweepImpedance(*bank, valueCount, range, outlets);
        benchmark::DoNotOptimize(outlets.sum);
    }
    setSweepOnAllCores(true);
    state.counters["branches/s"] = benchmark::Counter(
        points * valueCount * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(
        points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(sweepInternalBank)
    ->ArgNames({"values", "allCores"})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bypass

BENCHMARK_MAIN();
