// The steps both runs share: the run's own bookkeeping, the sweep into the
// report and onto the graph, and the completion. Used by the two runs only.
#pragma once

#include "engine/files/report_file.h"
#include "engine/run/run.h"
#include "engine/sweep/sweep.h"

#include <memory>
#include <optional>
#include <string>

namespace bypass {

// One run in progress: its settings and everything it reports to.
class ActiveRun {
  public:
    ActiveRun(const RunSettings& settings, RunState& state, GraphOutput& graph, RunEvents& events,
              const RunOptions& options);
    ~ActiveRun();
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;

    // False when another run is already working on the state: this one must
    // return alreadyRunning() at once.
    bool started() const { return started_; }
    static RunOutcome alreadyRunning();

    // Reports the outcome and hands it back, for `return run.end(...)`.
    RunOutcome end(RunOutcome outcome);
    RunOutcome refuse(const std::string& message) { return end(RunOutcome::refused(message)); }
    // A refusal or file error after the caption read "Running": it goes back
    // to "Start" once the outcome is reported.
    RunOutcome refuseWhileRunning(const std::string& message);
    RunOutcome failWhileRunning(FileProblem problem);

    bool stopRequested() const {
        return options.stopRequested != nullptr && options.stopRequested->load();
    }

    // The graph as it was before this run's frame, for a run that does not
    // complete: kept before the frame is drawn, put back when it fails.
    void keepGraph();
    void putGraphBack();

    const RunSettings& settings;
    RunState& state;
    GraphOutput& graph;
    RunEvents& events;
    const RunOptions& options;

  private:
    bool started_ = false;
};

// The graph frame and this run's legend row, with a copy of the graph kept
// first; the caption then reads "Running".
void drawFrame(ActiveRun& run);

// Sweeps the bank into the report and onto the graph. A run stopped on the
// way throws the report away, so an earlier file of that name stays as it
// was, and puts the graph back as it was before the run: the result is then
// its outcome.
// With a power net, the net's circuit is swept instead of the bank alone.
std::optional<RunOutcome> sweepBank(ActiveRun& run, ReportFile& report, const SweepRange& range,
                                    const NetCircuit* net = nullptr);

// The run's power net applied to its bank, or nothing for a run without one
// (or with an empty one). The refusal of a [[part]] entry outside the bank
// is the text set in `refused`.
std::unique_ptr<NetCircuit> runNetCircuit(const ActiveRun& run, std::string& refused);

// The report's net section and the warnings for a run with a net.
std::string runNetSection(const ActiveRun& run, const NetCircuit* net);

// The end-frequency refusal, made once the report has its opening and the
// frame is drawn: nothing is written, and the graph is put back.
RunOutcome refuseAfterOpening(ActiveRun& run, ReportFile& report, const std::string& message);

// End stamp and report closed, caption back to "Start", the next curve
// number, and the comments for the graph data window. A report that cannot
// be put in place leaves the graph and the curve number as they were.
RunOutcome finishRun(ActiveRun& run, ReportFile& report, const std::string& comments);

} // namespace bypass
