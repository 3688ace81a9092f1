#include "engine/run/recorded_run.h"

#include "engine/run/compliance_graph_output.h"

#include <utility>
#include <vector>

namespace bypass {

namespace {

// Passes every event on to the caller's listener and keeps what the record
// needs: the turning points and the completed run's comments. Every event of
// RunEvents is passed on here; a new one needs its line too.
class RecordingEvents : public RunEvents {
  public:
    explicit RecordingEvents(RunEvents& shown) : shown_(shown) {}

    std::vector<TurningPoint> turningPoints;
    std::string comments;

    void resultLineCleared() override { shown_.resultLineCleared(); }
    void caption(const std::string& text) override { shown_.caption(text); }
    void refresh(Refresh what) override { shown_.refresh(what); }
    void bankReplaced(const CapacitorBank& bank, double valueCount) override {
        shown_.bankReplaced(bank, valueCount);
    }
    void commentsReplaced(const std::string& text) override { shown_.commentsReplaced(text); }
    void valuesRead(double valueCount) override { shown_.valuesRead(valueCount); }
    void totalCapacitance(double microfarads) override { shown_.totalCapacitance(microfarads); }
    void turningPoint(const TurningPoint& point) override {
        turningPoints.push_back(point);
        shown_.turningPoint(point);
    }
    void progress(std::int64_t pointsDone, std::int64_t pointsTotal) override {
        shown_.progress(pointsDone, pointsTotal);
    }
    void message(const std::string& text) override { shown_.message(text); }
    void netWarning(const std::string& text) override { shown_.netWarning(text); }
    void graphComments(const std::string& text) override {
        comments = text;
        shown_.graphComments(text);
    }
    void ended(const RunOutcome& outcome) override { shown_.ended(outcome); }

  private:
    RunEvents& shown_;
};

} // namespace

std::optional<double> targetOfFields(const RunSettings& settings) {
    if (settings.mode == RunMode::ListFile && settings.targetLineTicked &&
        settings.targetImpedanceOhms > 0) {
        return settings.targetImpedanceOhms;
    }
    return std::nullopt;
}

RecordedRun runAndRecord(const RunSettings& settings, const RunRequests& requests, RunState& state,
                         GraphOutput& graph, RunEvents& events, const RunOptions& options) {
    const SweepRange swept = sweptRange(settings);
    // The curve is checked against the target as it is drawn: the bands are
    // exactly where the drawn curve lies above it.
    ComplianceGraphOutput checkedGraph(graph);
    if (requests.targetOhms) {
        checkedGraph.checkAgainst(*requests.targetOhms, swept);
    }
    RecordingEvents recording(events);
    RecordedRun recorded{startRun(settings, state, checkedGraph, recording, options), std::nullopt};
    if (!recorded.outcome.isCompleted()) {
        return recorded;
    }
    CompletedRun run;
    run.inputs = runInputsOf(settings, requests.programVersion, std::move(recording.comments),
                             requests.targetOhms);
    run.bank = state.bank;
    run.valueCount = state.valueCount;
    run.range = swept;
    run.turningPoints = std::move(recording.turningPoints);
    run.compliance = checkedGraph.compliance();
    run.net = settings.net;
    recorded.completed = std::move(run);
    return recorded;
}

} // namespace bypass
