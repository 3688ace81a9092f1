// The finest sweep with a power net (VRM, plane, spreading and mounting on
// every part) against the same sweep of the bank alone, timed in turn in the
// same run: the ratio net / bank alone is to stay within 1.15.
#include "bench/bench_support.h"
#include "engine/net/power_net.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/worker_pool.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace bypass {
namespace {

// The magnitudes summed, the pieces' points counted: what the run's curve
// would take of them, without drawing.
struct SummingReduction : CurveReduction {
    std::vector<double> pieces;
    double current = 0;
    void clear() override { pieces.clear(); }
    void add(const double*, const double* magnitudes, int count) override {
        if (count > 0) {
            current += magnitudes[count - 1];
        }
    }
    void cut() override {
        pieces.push_back(current);
        current = 0;
    }
};

struct SummingOutlets : SweepOutlets {
    double sum = 0;
    void curveStart(double, double z) override { sum += z; }
    void curvePoint(double, double z) override { sum += z; }
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return std::make_unique<SummingReduction>();
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        sum += static_cast<const SummingReduction&>(reduction).pieces[static_cast<size_t>(piece)];
    }
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}
};

PowerNet everyElement() {
    PowerNet net;
    VrmModel vrm;
    vrm.resistanceOhms = 0.001;
    vrm.inductanceHenries = 3.2e-9;
    net.vrm = vrm;
    PlaneModel plane;
    plane.capacitanceFarads = 3.8e-9;
    plane.lossTangent = 0.02;
    net.plane = plane;
    SpreadingModel spreading;
    spreading.inductanceHenries = 5e-11;
    spreading.resistanceOhms = 0.0001;
    net.spreading = spreading;
    net.mountingInductanceHenries = 5e-10;
    return net;
}

// Arguments: the workload and 1 for every core or 0 for one thread. The
// program is the net's sweep, the reference the bank's alone.
void netAgainstBankAlone(benchmark::State& state, WorkerPool& pool) {
    const Workload& work = workload(static_cast<int>(state.range(0)));
    const bool allCores = state.range(1) != 0;
    auto bank = workloadBank(work);
    const double values = std::stod(work.values);
    const NetCircuit circuit = applyNet(everyElement(), *bank, values);
    WorkerPool* workers = allCores ? &pool : nullptr;
    timeAgainstReference(
        state,
        [&] {
            SummingOutlets outlets;
            sweepImpedance(circuit, work.swept, outlets, {workers});
            benchmark::DoNotOptimize(outlets.sum);
        },
        [&] {
            SummingOutlets outlets;
            sweepImpedance(*bank, values, work.swept, outlets, {workers});
            benchmark::DoNotOptimize(outlets.sum);
        });
}

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    using namespace bypass;
    WorkerPool pool(hardwareThreadCount());
    benchmark::RegisterBenchmark(
        "netAgainstBankAlone",
        [&pool](benchmark::State& state) { netAgainstBankAlone(state, pool); })
        ->ArgNames({"W", "allCores"})
        ->ArgsProduct({{2, 4}, {0, 1}})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
