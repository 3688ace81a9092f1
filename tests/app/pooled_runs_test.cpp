// Runs whose sweep is spread over a pool of workers: the report, the result
// lines and the pictures are those of the same run on its own thread, and a
// run stopped half way still leaves nothing behind.
#include "run_fixture.h"
#include "runs.h"
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <QImage>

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
    FrequencySelection frequencies;
};

class PooledRun : public RunFixture, public testing::WithParamInterface<RunCase> {
  protected:
    // Runs the case on a fresh host, into the report `name` in the scratch folder.
    std::unique_ptr<HeadlessHost> run(WorkerPool* pool, const std::string& name) {
        const RunCase& c = GetParam();
        auto runHost = std::make_unique<HeadlessHost>();
        runHost->pool = pool;
        runHost->frequencies = c.frequencies;
        runHost->setFieldText(Field::Text8, path(name));
        if (std::string(c.values).empty()) {
            runHost->mode = RunMode::ListFile;
            runHost->setFieldText(Field::Text7, write("list.txt", listFile));
            runHost->check1 = true;
            runHost->setFieldText(Field::Text10, "0.02");
        } else {
            runHost->setFieldText(Field::Text1, c.values);
            runHost->setFieldText(Field::Text2, "2");
            runHost->setFieldText(Field::Text4, c.resistance);
        }
        startRun(*runHost);
        return runHost;
    }

    // The report without the lines that say when it was written: its first
    // two and its last.
    std::vector<std::string> reportBody(const std::string& name) {
        std::vector<std::string> body = lines(read(path(name)));
        EXPECT_GE(body.size(), 3u);
        return std::vector<std::string>(body.begin() + 2, body.end() - 1);
    }
};

TEST_P(PooledRun, GivesTheReportAndPicturesOfTheRunOnItsOwnThread) {
    // The same report name for both: a list run's report names itself.
    const auto alone = run(nullptr, "report.txt");
    ASSERT_TRUE(alone->graphShown);
    const std::vector<std::string> aloneReport = reportBody("report.txt");
    WorkerPool pool(5);
    const auto pooled = run(&pool, "report.txt");
    ASSERT_TRUE(pooled->graphShown);
    EXPECT_TRUE(pooled->messages.empty());
    EXPECT_EQ(pooled->resultLines, alone->resultLines);
    EXPECT_EQ(reportBody("report.txt"), aloneReport);
    EXPECT_TRUE(pooled->canvases->graph.image() == alone->canvases->graph.image());
    EXPECT_TRUE(pooled->canvases->legend.image() == alone->canvases->legend.image());
}

TEST_P(PooledRun, StoppedHalfWayLeavesNothingBehind) {
    write("pooled.txt", "earlier report");
    const RunCase& c = GetParam();
    WorkerPool pool(5);
    auto runHost = std::make_unique<HeadlessHost>();
    const QImage graphBefore = runHost->canvases->graph.image().copy();
    runHost->pool = &pool;
    runHost->frequencies = c.frequencies;
    std::int64_t seenTotal = 0;
    runHost->onProgress = [&](std::int64_t done, std::int64_t total) {
        seenTotal = total;
        return done < total / 2;
    };
    runHost->setFieldText(Field::Text8, path("pooled.txt"));
    if (std::string(c.values).empty()) {
        runHost->mode = RunMode::ListFile;
        runHost->setFieldText(Field::Text7, write("list.txt", listFile));
    } else {
        runHost->setFieldText(Field::Text1, c.values);
        runHost->setFieldText(Field::Text2, "2");
        runHost->setFieldText(Field::Text4, c.resistance);
    }
    startRun(*runHost);
    EXPECT_GT(seenTotal, 0);
    EXPECT_FALSE(runHost->graphShown);
    EXPECT_EQ(runHost->state->curveNumber, 1);
    EXPECT_EQ(read(path("pooled.txt")), "earlier report");
    EXPECT_TRUE(runHost->canvases->graph.image() == graphBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PooledRun,
    testing::Values(RunCase{"TwoValues", "2", "0.01", {6, 9, 0.0001}},
                    RunCase{"FortyValuesFiveDecades", "40", "0.003", {5, 10, 0.0001}},
                    RunCase{"ListFile", "", "", {5, 9, 0.0001}}),
    [](const testing::TestParamInfo<RunCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
