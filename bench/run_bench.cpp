// Whole runs against the reference kernel's sweep: bank, sweep, turning
// points, drawing and report, W1..W4, on one thread and on every core,
// from a settings record; and the finest run, W3, through the batch
// program as a user starts it, also beside a background load of four busy
// threads. Each reports program_s, reference_s and the time ratio
// program/reference, measured in turn in the same run.
#include "bench/bench_support.h"
#include "engine/bank/internal_bank.h"
#include "engine/run/run.h"
#include "engine/sweep/worker_pool.h"
#include "graph/canvas_graph_output.h"
#include "graph/graph_canvases.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace bypass {
namespace {

std::string scratchReport() {
    return (std::filesystem::temp_directory_path() / "bypass_run_bench_report.txt").string();
}

// Arguments: the workload, 1 for every core or 0 for one thread, and the
// number of busy background threads.
void wholeRunAgainstReference(benchmark::State& state, WorkerPool& pool) {
    const Workload& work = workload(static_cast<int>(state.range(0)));
    const bool allCores = state.range(1) != 0;
    auto bank = workloadBank(work);
    const BankColumns columns(*bank, std::stod(work.values));
    const unsigned threads = allCores ? pool.size() : 1;
    const std::string report = scratchReport();
    BackgroundLoad load(static_cast<int>(state.range(2)));
    RunSettings settings;
    settings.requestedValueCount = readFieldNumber(work.values);
    settings.capsPerValue = 1;
    settings.resistanceOhms = readFieldNumber(work.resistance);
    settings.outputFileName = report;
    settings.startExponent = work.chosen.startExponent;
    settings.endExponent = work.chosen.endExponent;
    settings.stepFraction = work.chosen.stepFraction;
    RunOptions options;
    options.workers = allCores ? &pool : nullptr;
    options.keepGraphOfFailedRuns = false; // as in the batch program
    std::unique_ptr<RunState> runState;
    std::unique_ptr<GraphCanvases> canvases;
    RunEvents events; // nothing shown
    bool refused = false;
    timeAgainstReference(
        state,
        [&] {
            CanvasGraphOutput graph(*canvases);
            refused =
                refused || !startRun(settings, *runState, graph, events, options).isCompleted();
        },
        [&] { benchmark::DoNotOptimize(referenceForWorkload(columns, work, threads)); },
        [&] {
            runState = std::make_unique<RunState>();
            canvases = std::make_unique<GraphCanvases>();
            settings.totalCapacitanceMicrofarads = readFieldNumber(
                updateTotalCapacitance(*runState, settings.requestedValueCount, 1).value_or(""));
        });
    std::filesystem::remove(report);
    if (refused) {
        state.SkipWithError("the run was refused");
    }
}

// Starts the batch program and waits for it; false unless it completed.
bool runBatchProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// W3 as `bypasscalc-batch` runs it, program start to exit, against the
// reference on every core. Argument: the number of busy background threads.
void batchRunAgainstReference(benchmark::State& state, WorkerPool& pool) {
    const Workload& work = workload(3);
    auto bank = workloadBank(work);
    const BankColumns columns(*bank, 500);
    const std::string report = scratchReport();
    const std::vector<std::string> arguments = {
        BATCH_PROGRAM, "--output", report,         "--values",      work.values,
        "--caps",      "1",        "--resistance", work.resistance, "--start",
        "5",           "--end",    "10",           "--step",        "0.001"};
    BackgroundLoad load(static_cast<int>(state.range(0)));
    bool completed = true;
    timeAgainstReference(
        state, [&] { completed = runBatchProgram(arguments) && completed; },
        [&] { benchmark::DoNotOptimize(referenceForWorkload(columns, work, pool.size())); });
    std::filesystem::remove(report);
    if (!completed) {
        state.SkipWithError("bypasscalc-batch did not complete the run");
    }
}

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    using namespace bypass;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv); // the canvases print text
    WorkerPool pool(hardwareThreadCount());
    benchmark::RegisterBenchmark(
        "wholeRunAgainstReference",
        [&pool](benchmark::State& state) { wholeRunAgainstReference(state, pool); })
        ->ArgNames({"W", "allCores", "busy"})
        ->ArgsProduct({{1, 2, 3, 4}, {0, 1}, {0}})
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "batchRunAgainstReference",
        [&pool](benchmark::State& state) { batchRunAgainstReference(state, pool); })
        ->ArgNames({"busy"})
        ->Arg(0)
        ->Arg(4)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return runRegisteredBenchmarks(argc, argv);
}
