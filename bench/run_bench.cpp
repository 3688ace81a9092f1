// Whole runs through the headless host: bank, sweep, drawing and report, on one
// thread and on every core. W1..W4 are the standard workloads; each reports
// seconds per run and branch evaluations (points x values) per second.
#include "headless_host.h"
#include "runs.h"
#include "sweep.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>

namespace bypass {
namespace {

struct Workload {
    const char* values;
    const char* resistance;
    FrequencySelection frequencies;
    double points; // points the sweep evaluates
};

// W1: N = 500, 10^6..10^9 at " .01 %"; W2: 10^5..10^10 at " .001 % *";
// W3: as W2 with R low enough for the ten times finer step; W4: N = 2 as W1.
const Workload workloads[] = {
    {"500", "0.01", {6, 9, 0.0001}, 270002},
    {"500", "0.01", {5, 10, 0.00001}, 4500002},
    {"500", "0.00005", {5, 10, 0.00001}, 45000003},
    {"2", "0.01", {6, 9, 0.0001}, 270002},
};

void wholeRun(benchmark::State& state) {
    const Workload& workload = workloads[state.range(0) - 1];
    setSweepOnAllCores(state.range(1) != 0);
    const std::string report =
        (std::filesystem::temp_directory_path() / "bypass_run_bench_report.txt").string();
    const double values = std::stod(workload.values);
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<HeadlessHost>();
        host->keepGraphOfFailedRuns = false; // as in the batch program
        host->frequencies = workload.frequencies;
        host->setFieldText(Field::Text1, workload.values);
        host->setFieldText(Field::Text2, "1");
        host->setFieldText(Field::Text4, workload.resistance);
        host->setFieldText(Field::Text8, report);
        state.ResumeTiming();
        startRun(*host);
        if (!host->messages.empty()) {
            state.SkipWithError(host->messages.front().c_str());
            break;
        }
    }
    setSweepOnAllCores(true);
    std::filesystem::remove(report);
    state.counters["branches/s"] =
        benchmark::Counter(workload.points * values * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(wholeRun)
    ->ArgNames({"W", "allCores"})
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv); // the canvases print text
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
