// Runs whose sweep is spread over a pool of workers: the report, the result
// lines and the pictures are those of the same run on its own thread, and a
// run stopped half way still leaves nothing behind.
#include "engine/sweep/worker_pool.h"
#include "tests/app/run_fixture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bypass {
namespace {

const char* const listFile = "Pooled list\r\n"
                             "startdata\r\n"
                             "4, 0.1, 1.5, 0.05\r\n"
                             "2, 10, 2.5, 0.01\r\n"
                             "1, 0.001, 0.8, 0.2\r\n";

struct RunCase {
    const char* name;
    const char* values; // empty: a list-file run
    const char* resistance;
    SweepRange frequencies;
};

class PooledRun : public RunFixture, public testing::WithParamInterface<RunCase> {
  protected:
    // One run of the case with canvases of its own, into the report `name` in
    // the scratch folder; `keepGoing` may stop it.
    struct CaseRun {
        RunState state;
        GraphCanvases canvases;
        ShownEvents events;
        RunOutcome outcome = RunOutcome::stopped();
    };
    std::unique_ptr<CaseRun> run(WorkerPool* pool, const std::string& name,
                                 std::function<bool(std::int64_t, std::int64_t)> keepGoing = {}) {
        const RunCase& c = GetParam();
        RunSettings caseSettings;
        caseSettings.startExponent = c.frequencies.startExponent;
        caseSettings.endExponent = c.frequencies.endExponent;
        caseSettings.stepFraction = c.frequencies.stepFraction;
        caseSettings.outputFileName = path(name);
        auto result = std::make_unique<CaseRun>();
        if (std::string(c.values).empty()) {
            caseSettings.mode = RunMode::ListFile;
            caseSettings.inputFileName = write("list.txt", listFile);
            caseSettings.targetLineTicked = true;
            caseSettings.targetImpedanceOhms = 0.02;
        } else {
            caseSettings.requestedValueCount = readFieldNumber(c.values);
            caseSettings.capsPerValue = 2;
            caseSettings.resistanceOhms = readFieldNumber(c.resistance);
            caseSettings.totalCapacitanceMicrofarads = readFieldNumber(
                updateTotalCapacitance(result->state, caseSettings.requestedValueCount, 2)
                    .value_or(""));
        }
        result->events.onProgress = std::move(keepGoing);
        CanvasGraphOutput caseGraph(result->canvases);
        RunOptions options;
        options.workers = pool;
        options.stopRequested = &result->events.stop;
        result->outcome = startRun(caseSettings, result->state, caseGraph, result->events, options);
        return result;
    }

    // The report without the lines that say when it was written: its first
    // two and its last.
    std::vector<std::string> reportBody(const std::string& name) {
        const std::string report = read(path(name));
        EXPECT_GE(lines(report).size(), 3u);
        return reportLinesWithoutStamps(report);
    }
};

TEST_P(PooledRun, GivesTheReportAndPicturesOfTheRunOnItsOwnThread) {
    // The same report name for both: a list run's report names itself.
    const auto alone = run(nullptr, "report.txt");
    ASSERT_TRUE(alone->outcome.isCompleted());
    const std::vector<std::string> aloneReport = reportBody("report.txt");
    WorkerPool workers(5);
    const auto pooled = run(&workers, "report.txt");
    ASSERT_TRUE(pooled->outcome.isCompleted());
    EXPECT_TRUE(pooled->events.messages.empty());
    EXPECT_EQ(pooled->events.resultLines, alone->events.resultLines);
    EXPECT_EQ(reportBody("report.txt"), aloneReport);
    EXPECT_TRUE(pooled->canvases.graph.image() == alone->canvases.graph.image());
    EXPECT_TRUE(pooled->canvases.legend.image() == alone->canvases.legend.image());
}

TEST_P(PooledRun, StoppedHalfWayLeavesNothingBehind) {
    write("pooled.txt", "earlier report");
    const QImage graphBefore = GraphCanvases().graph.image().copy();
    WorkerPool workers(5);
    std::int64_t seenTotal = 0;
    const auto stopped = run(&workers, "pooled.txt", [&](std::int64_t done, std::int64_t total) {
        seenTotal = total;
        return done < total / 2;
    });
    EXPECT_GT(seenTotal, 0);
    EXPECT_EQ(stopped->outcome.kind(), RunOutcome::Kind::Stopped);
    EXPECT_EQ(stopped->state.curveNumber, 1);
    EXPECT_EQ(read(path("pooled.txt")), "earlier report");
    EXPECT_TRUE(stopped->canvases.graph.image() == graphBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PooledRun,
    testing::Values(RunCase{"TwoValues", "2", "0.01", {6, 9, 0.0001}},
                    RunCase{"FortyValuesFiveDecades", "40", "0.003", {5, 10, 0.0001}},
                    RunCase{"ListFile", "", "", {5, 9, 0.0001}}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
