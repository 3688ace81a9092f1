/*
 * Takes a run through its shared stages: claiming the run state, drawing the frame, sweeping and
 * closing the report. An ActiveRun is built first and holds the claim until it is destroyed; the
 * free functions work through its references. drawFrame has to come before sweepBank,
 * refuseAfterOpening and finishRun, because their failure paths restore the graph copy it keeps.
 * During the sweep, RunOutlets passes results on to the graph, report and events, and carries a
 * stop request back.
 */
#include "engine/run/run_steps.h"

#include "engine/files/net_file.h"
#include "engine/files/net_report.h"
#include "engine/files/output_file.h"
#include "engine/files/report.h"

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
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return run_.graph.newCurveReduction();
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        run_.graph.extendCurvePiece(reduction, piece);
    }
    void turningPoint(const TurningPoint& point) override {
        // The row reaches the report before the listeners hear of the point, and the refresh comes
        // last so that it follows both.
        report_.write(turningPointRow(point));
        run_.events.turningPoint(point);
        run_.events.refresh(Refresh::Everything);
    }
    void resonanceList(const std::vector<double>& frequenciesHz) override {
        run_.graph.markResonances(frequenciesHz);
    }
    bool keepGoing(std::int64_t pointsDone, std::int64_t pointsTotal) override {
        // Progress is reported even on the call that ends the sweep, since the stop request is
        // read only afterwards.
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
    // Only the object that finds the flag clear claims it. A second one built on the same state
    // keeps started_ false and must not go on to draw or sweep.
    if (!state.runInFlight) {
        state.runInFlight = true;
        started_ = true;
    }
}

ActiveRun::~ActiveRun() {
    // Without this test a rejected second run would clear the flag while the first was still
    // working, and a third could then start.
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

RunOutcome ActiveRun::refuseWhileRunning(const std::string& message) {
    RunOutcome outcome = refuse(message);
    events.caption("Start");
    return outcome;
}

RunOutcome ActiveRun::failWhileRunning(FileProblem problem) {
    RunOutcome outcome = end(RunOutcome::failed(std::move(problem)));
    events.caption("Start");
    return outcome;
}

void ActiveRun::keepGraph() {
    if (options.keepGraphOfFailedRuns) {
        graph.keepCopy();
    }
}

void ActiveRun::putGraphBack() {
    if (options.keepGraphOfFailedRuns) {
        graph.restoreCopy();
    }
}

void drawFrame(ActiveRun& run) {
    // The copy must be taken before the frame is drawn, or restoring it would bring back this
    // run's own frame.
    run.keepGraph();
    run.graph.drawgraphframe(run.state.curveNumber, run.settings.outputFileName);
    run.events.caption("Running");
    run.events.refresh(Refresh::Caption);
}

// A null result has two meanings: text in `refused` says the entries were rejected, while an empty
// `refused` says there is no net to apply. Callers must look at `refused` first. The bank and
// value count must already be in place.
std::unique_ptr<NetCircuit> runNetCircuit(const ActiveRun& run, std::string& refused) {
    const PowerNet& net = run.settings.net;
    refused = checkNetEntries(net, lastBankSlot(run.state.valueCount));
    if (!refused.empty() || net.empty()) {
        return nullptr;
    }
    return std::make_unique<NetCircuit>(applyNet(net, run.state.bank, run.state.valueCount));
}

std::string runNetSection(const ActiveRun& run, const NetCircuit* net) {
    if (net == nullptr) {
        return {};
    }
    for (const std::string& warning :
         netWarnings(run.settings.net, *net, run.state.bank, sweptRange(run.settings))) {
        run.events.netWarning(warning);
    }
    return netReportSection(run.settings.net, *net);
}

std::optional<RunOutcome> sweepBank(ActiveRun& run, ReportFile& report, const SweepRange& range,
                                    const NetCircuit* net) {
    RunOutlets outlets(run, report);
    const bool completed = net != nullptr
                               ? sweepImpedance(*net, range, outlets, {run.options.workers})
                               : sweepImpedance(run.state.bank, run.state.valueCount, range,
                                                outlets, {run.options.workers});
    if (completed) {
        return std::nullopt;
    }
    // The graph is restored before the refresh so that the repaint can show the earlier curves,
    // and the outcome is reported once everything is back in place.
    report.discard();
    run.putGraphBack();
    run.events.caption("Start");
    run.events.refresh(Refresh::Everything);
    return run.end(RunOutcome::stopped());
}

RunOutcome refuseAfterOpening(ActiveRun& run, ReportFile& report, const std::string& message) {
    report.discard();
    run.putGraphBack();
    return run.refuse(message);
}

// The end stamp has to be written before close(). The curve number advances only after closing
// succeeds: a run drawn as curve 3 leaves 4 behind on success and 3 on failure.
RunOutcome finishRun(ActiveRun& run, ReportFile& report, const std::string& comments) {
    report.write(reportEndStamp(localTimeNow()));
    if (std::optional<FileProblem> problem = report.close()) {
        // Without its report the run has not completed: the graph goes back,
        // and the next run draws in this run's colour and legend row.
        run.putGraphBack();
        run.events.caption("Start");
        run.events.refresh(Refresh::Everything);
        return run.end(RunOutcome::failed(std::move(*problem)));
    }
    run.events.caption("Start");
    run.state.curveNumber += 1;
    run.events.graphComments(comments);
    return run.end(RunOutcome::completed());
}

} // namespace bypass
