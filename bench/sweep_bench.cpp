// Speed of the sweep alone, on the internal bank: points x values per second.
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
    void turningPoint(const TurningPoint&) override { ++turns; }
    void resonanceList(const std::vector<double>&) override {}
};

void sweepInternalBank(benchmark::State& state) {
    const double valueCount = static_cast<double>(state.range(0));
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, valueCount, 1, 0.01);
    const SweepRange range{6, 9, 0.0001}; // 270,002 points
    const double points = static_cast<double>(sweepPointCount(range));
    for (auto _ : state) {
        CountingOutlets outlets;
        sweepImpedance(*bank, valueCount, range, outlets);
        benchmark::DoNotOptimize(outlets.sum);
    }
    state.counters["branches/s"] = benchmark::Counter(
        points * valueCount * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points/s"] = benchmark::Counter(
        points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(sweepInternalBank)->Arg(500)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bypass

BENCHMARK_MAIN();
