// Runs driven from a settings record, with nothing but the engine: the events
// they report, in order, what they draw, and the report they write.
#include "engine/run/run.h"

#include <gtest/gtest.h>

#include "tests/run_recorder.h"
#include "tests/scratch_folder.h"

#include <filesystem>
#include <memory>

namespace bypass {
namespace {

// The tests fill a RunSettings, call startRun with recorders for events and graph, and check the
// outcome, the ordered event lines, the graph calls and the files left in a scratch folder. The
// state carries over between runs of one test: a completed run raises curveNumber, and a run in
// flight blocks another start. Two tests act from inside a run through the onProgress hook, one to
// stop it and one to attempt a second start. InternalRefusal adds a table of refused settings to
// the same fixture.
class RunTest : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_engine_run"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }
    // Tests compare the whole listing, so a leftover partial or temporary file fails them as
    // surely as a missing report.
    std::vector<std::string> filesInFolder() const { return fileNamesIn(folder); }

    // Two values, one of each, 0.01 ohms, from 1 MHz to 1 GHz: a Min at
    // 5.0329 MHz, a Max at 50.329 MHz and a Min at 503.29 MHz.
    RunSettings internalSettings() const {
        // The Max lies at the geometric mean of the two minima: the square root of 5.0329 x 503.29
        // is 50.329.
        RunSettings settings;
        settings.requestedValueCount = 2;
        settings.capsPerValue = 1;
        settings.resistanceOhms = 0.01;
        settings.totalCapacitanceMicrofarads = 0.101;
        settings.outputFileName = path("report.txt");
        settings.comments = "bank A";
        return settings;
    }

    RunOutcome run(const RunSettings& settings, const RunOptions& options = {}) {
        return startRun(settings, *state, graph, events, options);
    }

    std::filesystem::path folder;
    // Held by pointer so that a test can put a fresh state in its place between runs, as the net
    // check test does.
    std::unique_ptr<RunState> state = std::make_unique<RunState>();
    RecordedEvents events;
    RecordedGraph graph;
};

TEST_F(RunTest, InternalRunReportsEachStepDrawsTheCurveAndWritesTheReport) {
    RunOptions dropGraphOfFailedRuns;
    // With this off, the run makes no "keep copy" call, so the expected graph calls below begin
    // with the frame.
    dropGraphOfFailedRuns.keepGraphOfFailedRuns = false;
    const RunOutcome outcome = run(internalSettings(), dropGraphOfFailedRuns);
    ASSERT_TRUE(outcome.isCompleted()) << outcome.message();
    // The list is compared whole, so order counts: each turning point is followed by its refresh,
    // and the caption returns to Start before the end is reported. Progress is not among the
    // lines; it is checked through its own counters.
    const std::vector<std::string> expected = {
        "result line cleared",
        "refresh",
        "caption Starting",
        "refresh",
        "bank of 2",
        "caption Running",
        "refresh caption",
        "Found a Min at (MHz) 5.0329",
        "refresh",
        "Found a Max at (MHz) 50.329",
        "refresh",
        "Found a Min at (MHz) 503.29",
        "refresh",
        "caption Start",
        "graph comments bank A",
        "ended completed",
    };
    EXPECT_EQ(events.lines, expected);
    EXPECT_GT(events.progressEvents, 0);
    EXPECT_EQ(events.lastPointsDone, 270002);
    EXPECT_EQ(events.pointsTotal, 270002);

    // The resonance count follows the two capacitor values, not the three turning points; the list
    // run with three values draws three.
    EXPECT_EQ(graph.calls,
              (std::vector<std::string>{"frame 1 " + path("report.txt"), "curve", "resonances 2"}))
        << "a run whose caller drops the graph of failed runs keeps no copy of it";
    EXPECT_EQ(graph.curvePoints, 270003) << "every point, and once more one step past the last";
    EXPECT_EQ(graph.firstFrequency, 1e6);
    EXPECT_EQ(state->curveNumber, 2);
    EXPECT_EQ(state->valueCount, 2);
    // The flag must be cleared at the end, or the next startRun on this state would be refused.
    EXPECT_FALSE(state->runInFlight);

    std::vector<std::string> report = reportLines(readFile(path("report.txt")));
    // 21 lines in all. The first five blocks, 2 + 4 + 6 + 4 + 1, take indexes 0 to 16, so the
    // three turning points are at 17, 18 and 19, and index 18 is the Max.
    ASSERT_EQ(report.size(), 2u + 4 + 6 + 4 + 1 + 3 + 1);
    EXPECT_EQ(report[4], "bank A");
    EXPECT_EQ(report[10], "Total Capacitance             =  .101    uF");
    EXPECT_EQ(report[18].substr(0, 6), "50.329");
    // At the Max the 0.1 uF and 0.001 uF branches have equal and opposite reactances of about
    // 3.1307 ohms, so with R = 0.01 the magnitude is (R^2 + X^2) / 2R = 9.8011 / 0.02, about
    // 490.05 ohms.
    EXPECT_EQ(report[18].substr(28, 11), "490.0545561");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});
}

struct RefusalCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(RunSettings&);
    const char* message;
    double valueCountAfter; // what the run kept of the bank numbers
};

// RunTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class InternalRefusal : public RunTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(InternalRefusal, ReportsTheMessageAndWritesNothing) {
    const RefusalCase& c = GetParam();
    RunSettings settings = internalSettings();
    c.change(settings);
    const RunOutcome outcome = run(settings);
    EXPECT_EQ(outcome.kind(), RunOutcome::Kind::Refused);
    EXPECT_EQ(outcome.message(), c.message);
    // Guards the index 2 and the back() below.
    ASSERT_GE(events.lines.size(), 4u);
    EXPECT_EQ(events.lines[2], "caption Starting");
    EXPECT_EQ(events.lines.back(), std::string("ended refused: ") + c.message);
    // Default options copy the graph before a run draws, so an empty call list shows the refusal
    // comes before even that.
    EXPECT_TRUE(graph.calls.empty());
    EXPECT_TRUE(filesInFolder().empty());
    EXPECT_EQ(state->valueCount, c.valueCountAfter);
    EXPECT_EQ(state->curveNumber, 1);
}

// The state takes the value count once that number has passed its check. R is checked before it
// and the count itself fails in OneValue, so both leave 0; HalfCap and NoOutput fail later and
// leave 2.
INSTANTIATE_TEST_SUITE_P(
    Table, InternalRefusal,
    testing::Values(RefusalCase{"ZeroR", [](RunSettings& s) { s.resistanceOhms = 0; },
                                "Must enter a nonzero value for R", 0},
                    RefusalCase{"OneValue", [](RunSettings& s) { s.requestedValueCount = 1; },
                                "Number of values must be 2 or more", 0},
                    RefusalCase{"HalfCap", [](RunSettings& s) { s.capsPerValue = 0.5; },
                                "Number of caps/value must be 1 or more", 2},
                    RefusalCase{"NoOutput", [](RunSettings& s) { s.outputFileName.clear(); },
                                "Must enter an output filename", 2}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST_F(RunTest, ListRunReportsWhatItReadAndDrawsTheTargetLine) {
    // Text above startdata becomes the comments. Each row begins with a count and a value in uF,
    // so the total is 4 x 0.1 + 2 x 10 + 1 x 0.001 = 20.401. The rows also cover text after the
    // fourth number, a blank line between rows and a last row without a line end.
    writeFile(folder / "caps.txt", "Decoupling for U7\r\nrev B\r\nstartdata\r\n"
                                   "4, 0.1, 1.5, 0.05,0603, X7R\r\n\r\n2, 10, 2.5, 0.01\r\n"
                                   "1,0.001,0.8,0.2,NP0 0402");
    RunSettings settings;
    settings.mode = RunMode::ListFile;
    settings.inputFileName = path("caps.txt");
    settings.outputFileName = path("report.txt");
    settings.targetLineTicked = true;
    settings.targetImpedanceOhms = 0.1;
    const RunOutcome outcome = run(settings);
    ASSERT_TRUE(outcome.isCompleted()) << outcome.message();

    const std::string comments = "Decoupling for U7\r\nrev B\r\n";
    const std::vector<std::string> opening = {
        "result line cleared",
        "caption Running",
        "comments " + comments,
        "bank of 3",
        "values read 3",
        "total 20.401",
        "refresh",
        "caption Running",
        "refresh caption",
    };
    // More than 12 lines are needed, so that the nine opening lines and the last three cannot
    // overlap and something is reported between them.
    ASSERT_GT(events.lines.size(), opening.size() + 3);
    // The 9 is the length of `opening` and has to change with it.
    EXPECT_EQ(std::vector<std::string>(events.lines.begin(), events.lines.begin() + 9), opening);
    EXPECT_EQ(std::vector<std::string>(events.lines.end() - 3, events.lines.end()),
              (std::vector<std::string>{"caption Start", "graph comments " + comments,
                                        "ended completed"}));
    EXPECT_EQ(graph.calls.back(), "target .1") << "after the resonances, in their colour";
    EXPECT_EQ(graph.calls[graph.calls.size() - 2], "resonances 3");

    const std::vector<std::string> report = reportLines(readFile(path("report.txt")));
    EXPECT_EQ(report[4], "Decoupling for U7");
    EXPECT_EQ(report[11], "Number of Capacitance Values =  3 ");
    EXPECT_EQ(report[12], "Total Capacitance            =  20.401 ");
}

TEST_F(RunTest, ListRunThatCannotReadItsFileFailsWithThePathAndTheReason) {
    RunSettings settings;
    settings.mode = RunMode::ListFile;
    settings.inputFileName = path("absent.txt");
    settings.outputFileName = path("report.txt");
    const RunOutcome outcome = run(settings);
    // A file that cannot be opened gives Failed, which carries a fileError; settings that do not
    // pass a check give Refused.
    ASSERT_EQ(outcome.kind(), RunOutcome::Kind::Failed);
    EXPECT_EQ(outcome.fileError().path, path("absent.txt"));
    EXPECT_EQ(outcome.fileError().reason, "No such file or directory");
    EXPECT_EQ(outcome.message(),
              "Cannot open input file \"" + path("absent.txt") + "\": No such file or directory");
    // In a completed or stopped run the end event is the last line; here the caption comes last.
    EXPECT_EQ(events.lines.back(), "caption Start") << "the caption is put back after the message";
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(RunTest, StoppedRunPutsTheGraphBackAndKeepsNoReport) {
    writeFile(folder / "report.txt", "earlier report");
    std::atomic<bool> stop{false};
    events.onProgress = [&](std::int64_t done, std::int64_t total) {
        // The flag is raised from halfway on, but the run sees it at a moment of its own choosing,
        // so the test asks only that it ended short of the total.
        if (done >= total / 2) {
            stop = true;
        }
    };
    // The braces fill RunOptions by position, with the stop flag second, so reordering its members
    // would break this call. The graph copy stays at its default, which is on.
    const RunOutcome outcome = run(internalSettings(), {nullptr, &stop});
    EXPECT_EQ(outcome.kind(), RunOutcome::Kind::Stopped);
    EXPECT_LT(events.lastPointsDone, events.pointsTotal);
    EXPECT_EQ(std::vector<std::string>(events.lines.end() - 3, events.lines.end()),
              (std::vector<std::string>{"caption Start", "refresh", "ended stopped"}));
    EXPECT_EQ(graph.calls.front(), "keep copy");
    EXPECT_EQ(graph.calls.back(), "restore copy");
    // The report that was there before the run must survive a stop unchanged, so a partial one may
    // not replace it.
    EXPECT_EQ(readFile(path("report.txt")), "earlier report");
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(state->curveNumber, 1);
}

TEST_F(RunTest, ASecondRunCannotStartWhileOneIsInFlight) {
    RecordedEvents secondEvents;
    RecordedGraph secondGraph;
    std::optional<RunOutcome> second;
    events.onProgress = [&](std::int64_t, std::int64_t) {
        // Only the first progress event makes the attempt. The first run waits inside this
        // callback meanwhile, so the second start has to return at once; if it waited for its
        // turn, neither would go on.
        if (!second) {
            RunSettings other = internalSettings();
            other.outputFileName = path("second.txt");
            // The state is shared, which causes the refusal, while the graph and events are
            // separate, so anything the second run reported would show up there.
            second = startRun(other, *state, secondGraph, secondEvents);
        }
    };
    const RunOutcome first = run(internalSettings());
    EXPECT_TRUE(first.isCompleted());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->kind(), RunOutcome::Kind::Refused);
    EXPECT_EQ(second->message(), "A run is already in progress");
    EXPECT_TRUE(secondEvents.lines.empty()) << "it reports nothing, not even its end";
    EXPECT_TRUE(secondGraph.calls.empty());
    EXPECT_EQ(state->curveNumber, 2);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{"report.txt"});

    // Once the first has ended, the next run starts as usual.
    EXPECT_TRUE(run(internalSettings()).isCompleted());
    EXPECT_EQ(state->curveNumber, 3);
}

// The caller's check of the net refuses the run before its report is opened:
// an earlier report of that name stays as it was, nothing is drawn and no
// point is reported; the check sees the net the run would sweep.
TEST_F(RunTest, TheCallersNetCheckRefusesBeforeTheReportInBothModes) {
    writeFile(folder / "caps.txt", "startdata\n2, 10, 2.5, 0.01\n");
    for (const RunMode mode : {RunMode::InternalBank, RunMode::ListFile}) {
        SCOPED_TRACE(mode == RunMode::InternalBank ? "internal bank" : "list file");
        // Written again on each pass, because the accepted run at the end of the previous one has
        // replaced it.
        writeFile(folder / "report.txt", "earlier report");
        RunSettings settings = internalSettings();
        settings.mode = mode;
        settings.inputFileName = path("caps.txt");
        VrmModel vrm;
        vrm.resistanceOhms = 0.002;
        settings.net.vrm = vrm;
        RunOptions options;
        std::vector<double> checkedVrmOhms;
        options.netCheck = [&checkedVrmOhms](const NetCircuit& circuit) {
            // The -1 marks a circuit without a VRM, so a net that lost it fails the comparison
            // below instead of dereferencing an empty value.
            checkedVrmOhms.push_back(circuit.vrm ? circuit.vrm->resistanceOhms : -1);
            return std::string("the net cannot be used");
        };
        // The recorders keep their lines across runs, so they are emptied to leave only this
        // run's.
        events.lines.clear();
        graph.calls.clear();
        const RunOutcome outcome = run(settings, options);
        EXPECT_EQ(outcome.kind(), RunOutcome::Kind::Refused);
        EXPECT_EQ(outcome.message(), "the net cannot be used");
        // A single element shows that the check ran exactly once and was given the VRM from the
        // settings.
        EXPECT_EQ(checkedVrmOhms, std::vector<double>{0.002});
        EXPECT_TRUE(graph.calls.empty());
        for (const std::string& line : events.lines) {
            EXPECT_EQ(line.find("Found a"), std::string::npos) << line;
        }
        EXPECT_EQ(readFile(path("report.txt")), "earlier report");
        EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"caps.txt", "report.txt"}));
        EXPECT_EQ(state->curveNumber, 1);

        // A check that passes changes nothing of the run.
        options.netCheck = [](const NetCircuit&) { return std::string(); };
        // An empty string from the check means the net is accepted, and the same settings now run
        // to the end.
        EXPECT_TRUE(run(settings, options).isCompleted());
        EXPECT_NE(readFile(path("report.txt")), "earlier report");
        // The accepted run raised curveNumber to 2, while the next pass expects 1 after its
        // refusal, so it starts from a fresh state.
        state = std::make_unique<RunState>();
    }
}

} // namespace
} // namespace bypass
