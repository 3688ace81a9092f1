// A run wired with its requests: the caller's listener sees every event, and
// a completed run leaves the record the exports, the JSON and the graph read.
#include "engine/run/recorded_run.h"

#include "engine/analysis/target_compliance.h"
#include "engine/sweep/sweep.h"

#include <gtest/gtest.h>

#include "tests/engine/sweep_recording.h"
#include "tests/run_recorder.h"
#include "tests/scratch_folder.h"

#include <filesystem>
#include <memory>

namespace bypass {
namespace {

// Runs go through runAndRecord into a scratch folder, with recorders in place of the caller's
// listener and graph. The tests compare the returned record with a separate calculation: a run
// started directly through startRun, a sweepImpedance over the recorded bank and range, or
// sweptRange on the same settings. The fixture's state, graph and events are passed to the run, so
// a test can read them once it has returned. A completed run fills `completed` and a refused one
// leaves it empty. The parameterized suite needs no run and checks targetOfFields on a settings
// record alone.
class RecordedRunTest : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_recorded_run"); }
    void TearDown() override {
        // The error_code overload of remove_all reports a failure here instead of throwing, so a
        // file that cannot be deleted does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Two values, one of each, from 1 MHz to 1 GHz: Min, Max, Min.
    RunSettings internalSettings(double resistanceOhms = 0.01) const {
        // The frequency range and step are not set, so the 1 MHz to 1 GHz range rests on the
        // defaults of RunSettings.
        RunSettings settings;
        settings.requestedValueCount = 2;
        settings.capsPerValue = 1;
        settings.resistanceOhms = resistanceOhms;
        settings.totalCapacitanceMicrofarads = 0.101;
        settings.outputFileName = path("report.txt");
        settings.comments = "bank A";
        return settings;
    }

    RecordedRun run(const RunSettings& settings, const RunRequests& requests) {
        return runAndRecord(settings, requests, *state, graph, events, {});
    }

    std::filesystem::path folder;
    std::unique_ptr<RunState> state = std::make_unique<RunState>();
    RecordedEvents events;
    RecordedGraph graph;
};

TEST_F(RecordedRunTest, CompletedRunIsRecordedAndEveryEventShown) {
    // The events and drawing of the run started directly, for comparison.
    RecordedEvents direct;
    RecordedGraph directGraph;
    // The direct run needs a state of its own, because a completed run changes the state it is
    // given, curveNumber for one.
    auto directState = std::make_unique<RunState>();
    // Both runs write to the same report path, since the recorded frame call contains it and
    // another name would make graph.calls differ.
    ASSERT_TRUE(startRun(internalSettings(), *directState, directGraph, direct).isCompleted());

    RunRequests requests;
    requests.programVersion = "9.9";
    const RecordedRun recorded = run(internalSettings(), requests);
    ASSERT_TRUE(recorded.outcome.isCompleted()) << recorded.outcome.message();
    // Stops the test before the dereference below, which is undefined on an empty optional.
    ASSERT_TRUE(recorded.completed);
    const CompletedRun& completed = *recorded.completed;
    EXPECT_EQ(events.lines, direct.lines);
    EXPECT_EQ(graph.calls, directGraph.calls);

    EXPECT_EQ(completed.inputs.programVersion, "9.9");
    EXPECT_EQ(completed.inputs.mode, RunMode::InternalBank);
    EXPECT_EQ(completed.inputs.requestedValueCount, 2);
    EXPECT_EQ(completed.inputs.reportFileName, path("report.txt"));
    EXPECT_EQ(completed.inputs.comments, "bank A");
    EXPECT_FALSE(completed.inputs.targetImpedanceOhms);
    EXPECT_FALSE(completed.compliance);
    EXPECT_EQ(completed.valueCount, state->valueCount);
    EXPECT_EQ(completed.bank.capacitance, state->bank.capacitance);
    EXPECT_EQ(completed.bank.inductance, state->bank.inductance);

    // The turning points are the sweep's own over the range it swept.
    testing_support::SweepRecording sweep;
    sweepImpedance(completed.bank, completed.valueCount, completed.range, sweep);
    ASSERT_EQ(completed.turningPoints.size(), 3u);
    // The loop indexes turningPoints by the length of sweep.turns, so the sizes must match before
    // it starts.
    ASSERT_EQ(sweep.turns.size(), completed.turningPoints.size());
    for (size_t i = 0; i < sweep.turns.size(); ++i) {
        EXPECT_EQ(completed.turningPoints[i].frequencyMHz, sweep.turns[i].frequencyMHz);
        EXPECT_EQ(completed.turningPoints[i].kind, sweep.turns[i].kind);
    }
}

TEST_F(RecordedRunTest, RangeIsTheOneSweptWithTheStepTheRunRefines) {
    // A very small R makes the internal run sweep with a finer step than chosen.
    const RunSettings settings = internalSettings(0.00005);
    const RecordedRun recorded = run(settings, {});
    ASSERT_TRUE(recorded.completed) << recorded.outcome.message();
    const SweepRange swept = sweptRange(settings);
    EXPECT_EQ(recorded.completed->range.startExponent, swept.startExponent);
    EXPECT_EQ(recorded.completed->range.endExponent, swept.endExponent);
    EXPECT_EQ(recorded.completed->range.stepFraction, swept.stepFraction);
    // The inputs hold two steps: the refined one the sweep used, and below it the one chosen in
    // the settings, left unchanged.
    EXPECT_EQ(recorded.completed->inputs.sweepStepFraction, swept.stepFraction);
    EXPECT_EQ(recorded.completed->inputs.selectedStepFraction, settings.stepFraction);
}

TEST_F(RecordedRunTest, TargetGivesTheComplianceOfTheSweptCurve) {
    RunRequests requests;
    // The target comes with the request, not the settings, so it applies to an internal bank too,
    // where targetOfFields gives none.
    requests.targetOhms = 0.05;
    const RecordedRun recorded = run(internalSettings(), requests);
    ASSERT_TRUE(recorded.completed) << recorded.outcome.message();
    ASSERT_TRUE(recorded.completed->compliance);
    EXPECT_EQ(recorded.completed->inputs.targetImpedanceOhms, 0.05);

    // The same check on a sweep of its own, point by point.
    TargetComplianceOutlet reference(0.05, recorded.completed->range);
    // Sweeping the recorded bank over the recorded range visits the same frequencies as the run,
    // which is why the results can be compared exactly.
    sweepImpedance(recorded.completed->bank, recorded.completed->valueCount,
                   recorded.completed->range, reference);
    const ComplianceResult expected = reference.result();
    const ComplianceResult& got = *recorded.completed->compliance;
    EXPECT_EQ(got.targetOhms, expected.targetOhms);
    EXPECT_EQ(got.pointsChecked, expected.pointsChecked);
    ASSERT_EQ(got.bands.size(), expected.bands.size());
    // Without this, two empty results would pass with no band compared.
    ASSERT_FALSE(got.bands.empty());
    for (size_t i = 0; i < got.bands.size(); ++i) {
        EXPECT_EQ(got.bands[i].fromHz, expected.bands[i].fromHz);
        EXPECT_EQ(got.bands[i].toHz, expected.bands[i].toHz);
        EXPECT_EQ(got.bands[i].worstMagnitudeOhms, expected.bands[i].worstMagnitudeOhms);
    }
}

TEST_F(RecordedRunTest, RefusedRunLeavesNoRecord) {
    RunSettings settings = internalSettings();
    settings.requestedValueCount = 1;
    const RecordedRun recorded = run(settings, {});
    EXPECT_FALSE(recorded.outcome.isCompleted());
    EXPECT_FALSE(recorded.completed);
    ASSERT_FALSE(events.lines.empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix
    // and leaves the refusal's wording open.
    EXPECT_EQ(events.lines.back().rfind("ended refused", 0), 0u) << events.lines.back();
}

struct FieldsCase {
    const char* name;
    RunMode mode;
    bool ticked;
    double ohms;
    std::optional<double> target;
};

class TargetOfFields : public testing::TestWithParam<FieldsCase> {};

TEST_P(TargetOfFields, IsThatOfAListRunWithItsLineTicked) {
    RunSettings settings;
    settings.mode = GetParam().mode;
    settings.targetLineTicked = GetParam().ticked;
    settings.targetImpedanceOhms = GetParam().ohms;
    EXPECT_EQ(targetOfFields(settings), GetParam().target);
}

// A target needs list mode, a ticked line and a nonzero value. The first row has all three and
// gives 0.1; each later row breaks just one and gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetOfFields,
    testing::Values(FieldsCase{"ListTicked", RunMode::ListFile, true, 0.1, 0.1},
                    FieldsCase{"ListNotTicked", RunMode::ListFile, false, 0.1, std::nullopt},
                    FieldsCase{"ListTickedZero", RunMode::ListFile, true, 0, std::nullopt},
                    FieldsCase{"InternalTicked", RunMode::InternalBank, true, 0.1, std::nullopt}),
    [](const testing::TestParamInfo<FieldsCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
