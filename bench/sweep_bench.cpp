// The sweep alone against the reference kernel, workloads W1..W4, on one
// thread and on every core, and on every core beside a background load of
// four busy threads. Each reports program_s, reference_s and the time ratio
// program/reference, measured in turn in the same run.
#include "bench/bench_support.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/worker_pool.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace bypass {
namespace {

// Keeps what the curve would need of the points (the count and the last
// magnitude of each piece), condensed on the workers as the graph's columns
// are, so that the calling thread does as much as in a run without drawing.
struct CountingReduction : CurveReduction {
    struct Piece {
        int points = 0;
        double lastMagnitude = 0;
    };
    std::vector<Piece> pieces;
    Piece current;
    void clear() override { pieces.clear(); }
    void add(const double*, const double* magnitudes, int count) override {
        if (count > 0) {
            current.points += count;
            current.lastMagnitude = magnitudes[count - 1];
        }
    }
    void cut() override {
        pieces.push_back(current);
        current = Piece{};
    }
};

struct SweepOnlyOutlets : SweepOutlets {
    double sum = 0;
    std::int64_t points = 0;
    int turns = 0;
    void curveStart(double, double z) override { sum += z; }
    void curvePoint(double, double z) override { sum += z; }
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return std::make_unique<CountingReduction>();
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        const auto& counted = static_cast<const CountingReduction&>(reduction);
        points += counted.pieces[static_cast<size_t>(piece)].points;
        sum += counted.pieces[static_cast<size_t>(piece)].lastMagnitude;
    }
    void turningPoint(const TurningPoint&) override { ++turns; }
    void resonanceList(const std::vector<double>&) override {}
};

// Arguments: the workload, 1 for every core or 0 for one thread, and the
// number of busy background threads.
void sweepAgainstReference(benchmark::State& state, WorkerPool& pool) {
    const Workload& work = workload(static_cast<int>(state.range(0)));
    const bool allCores = state.range(1) != 0;
    auto bank = workloadBank(work);
    const double values = std::stod(work.values);
    const BankColumns columns(*bank, values);
    const unsigned threads = allCores ? pool.size() : 1;
    BackgroundLoad load(static_cast<int>(state.range(2)));
    timeAgainstReference(
        state,
        [&] {
            SweepOnlyOutlets outlets;
            sweepImpedance(*bank, values, work.swept, outlets, {allCores ? &pool : nullptr});
            benchmark::DoNotOptimize(outlets.sum);
        },
        [&] { benchmark::DoNotOptimize(referenceForWorkload(columns, work, threads)); });
    state.counters["branches/s"] =
        benchmark::Counter(static_cast<double>(sweepPointCount(work.swept)) * values *
                               static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    using namespace bypass;
    WorkerPool pool(hardwareThreadCount());
    auto* sweep =
        benchmark::RegisterBenchmark("sweepAgainstReference", [&pool](benchmark::State& state) {
            sweepAgainstReference(state, pool);
        });
    sweep->ArgNames({"W", "allCores", "busy"})
        ->ArgsProduct({{1, 2, 3, 4}, {0, 1}, {0}})
        ->Args({2, 1, 4})
        ->Args({3, 1, 4})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
