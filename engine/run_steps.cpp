/*
 * Runs the stages around a sweep of the capacitor bank, from claiming the run state to the final
 * outcome. ActiveRun guards the state against a second run, and RunOutlets feeds the sweep's
 * results to the graph, report and events. drawFrame must precede sweepBank, whose stop path
 * restores the copy kept there. An empty result from sweepBank means the run goes on to finishRun.
 */
#include "run_steps.h"

#include "report.h"

namespace bypass {

namespace {

// The sweep's outlets as both runs connect them: the curve to the graph, each
// turning point to a report row and then the result line.
class RunOutlets : public SweepOutlets {
  public:
    RunOutlets(ActiveRun& run, ReportFile& report) : run_(run), report_(report) {}

    void curveStart(double frequencyHz, double magnitudeOhms) override {
        run_.graph.beginCurve(frequencyHz, magnitudeOhms);
    }
    void curvePoint(double frequencyHz, double magnitudeOhms) override {
        run_.graph.extendCurve(frequencyHz, magnitudeOhms);
    }
    void curvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                     int count) override {
        run_.graph.extendCurvePoints(frequenciesHz, magnitudesOhms, count);
    }
    void turningPoint(const TurningPoint& point) override {
        report_.write(turningPointRow(point));
        run_.events.turningPoint(point);
        run_.events.refresh(Refresh::Everything);
    }
    void resonanceList(const std::vector<double>& frequenciesHz) override {
        run_.graph.markResonances(frequenciesHz);
    }
    bool keepGoing(std::int64_t pointsDone, std::int64_t pointsTotal) override {
        run_.events.progress(pointsDone, pointsTotal);
        return !run_.stopRequested();
    }

  private:
    ActiveRun& run_;
    ReportFile& report_;
};

} // namespace

ActiveRun::ActiveRun(const RunSettings& settings, RunState& state, GraphOutput& graph,
                     RunEvents& events, const RunOptions& options)
    : settings(settings), state(state), graph(graph), events(events), options(options) {
    if (!state.runInFlight) {
        state.runInFlight = true;
        started_ = true;
    }
}

ActiveRun::~ActiveRun() {
    // Only the claiming object releases the flag, so a refused run going out of scope leaves the
    // active one's claim alone.
    if (started_) {
        state.runInFlight = false;
    }
}

RunOutcome ActiveRun::alreadyRunning() {
    return RunOutcome::refused("A run is already in progress");
}

RunOutcome ActiveRun::end(RunOutcome outcome) {
    events.ended(outcome);
    return outcome;
}

// Splits a message at the quoted path. With path out.txt, the text Cannot write "out.txt": disk
// full is cut at index 12 and resumes at 24, giving "Cannot write", the path and "disk full". If
// the path does not appear in exactly that form, the whole message becomes the first part and the
// last stays empty.
FileError fileErrorOf(const std::string& message, const std::string& path) {
    const std::string between = " \"" + path + "\": ";
    const size_t at = message.find(between);
    if (at == std::string::npos) {
        return {message, path, ""};
    }
    return {message.substr(0, at), path, message.substr(at + between.size())};
}

void drawFrame(ActiveRun& run) {
    // Restoring the copy belongs to the stop path in sweepBank, so the copy is made only for a run
    // that can be stopped. It has to come before the new frame is drawn.
    if (run.canBeStopped()) {
        run.graph.keepCopy();
    }
    run.graph.drawgraphframe(run.state.curveNumber, run.settings.outputFileName);
    run.events.caption("Running");
    run.events.refresh(Refresh::Caption);
}

std::optional<RunOutcome> sweepBank(ActiveRun& run, ReportFile& report, const SweepRange& range) {
    RunOutlets outlets(run, report);
    if (sweepImpedance(run.state.bank, run.state.valueCount, range, outlets)) {
        return std::nullopt;
    }
    report.discard();
    run.graph.restoreCopy();
    run.events.caption("Start");
    run.events.refresh(Refresh::Everything);
    return run.end(RunOutcome::stopped());
}

RunOutcome refuseAfterOpening(ActiveRun& run, ReportFile& report, const std::string& message) {
    // The refusal is reported before the report is closed and stays the outcome even if closing
    // fails; that error goes out as a separate message.
    RunOutcome outcome = run.refuse(message);
    std::string error = report.close();
    if (!error.empty()) {
        run.events.message(error);
    }
    return outcome;
}

RunOutcome finishRun(ActiveRun& run, ReportFile& report, const std::string& comments) {
    report.write(reportEndStamp(localTimeNow()));
    std::string error = report.close();
    if (!error.empty()) {
        // Returning here keeps the curve number and the graph comments unchanged when the report
        // cannot be closed.
        return run.end(RunOutcome::failed(fileErrorOf(error, run.settings.outputFileName)));
    }
    run.events.caption("Start");
    run.state.curveNumber += 1;
    run.events.graphComments(comments);
    return run.end(RunOutcome::completed());
}

} // namespace bypass
