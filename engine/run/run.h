// Starting a run: the settings go in, events come out as the run goes, and
// the outcome comes back. The main window and the batch program both start
// runs this way; nothing here knows about either.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/run/graph_output.h"
#include "engine/run/run_events.h"
#include "engine/run/run_outcome.h"
#include "engine/run/run_settings.h"
#include "engine/sweep/worker_pool.h"

#include <atomic>
#include <functional>
#include <string>

namespace bypass {

struct RunOptions {
    // The workers the sweep runs on; null: the thread that starts the run.
    WorkerPool* workers = nullptr;
    // Looked at between blocks of sweep points: once true, the run stops
    // there and nothing it wrote or drew is kept. Null: it cannot be stopped.
    const std::atomic<bool>* stopRequested = nullptr;
    // Whether the graph outlives a run that does not complete (stopped,
    // refused by the frequency check, or its report could not be written):
    // the run then keeps a copy of both canvases to put back. A caller that
    // drops the graph of such a run anyway (the batch program) saves the copy.
    bool keepGraphOfFailedRuns = true;
    // Asked once the bank is built and the run's power net applied to it,
    // before the report is opened (a run without a net does not ask): a text
    // refuses the run with it. A caller that needs more of the net than its
    // impedance (the batch program's step response) so refuses before
    // anything is written. Empty: nothing is asked.
    std::function<std::string(const NetCircuit&)> netCheck = nullptr;
};

// Start: the internal-bank run in internal mode, the list-file run in file
// mode. The state (bank, value count, curve number) is the caller's and
// outlives the run; the graph is drawn on as the run goes. A run started on
// a state that a run is already working on returns a refusal at once and
// reports nothing.
RunOutcome startRun(const RunSettings& settings, RunState& state, GraphOutput& graph,
                    RunEvents& events, const RunOptions& options = {});

// The two runs, for callers that know the mode; startRun chooses between them.
RunOutcome runInternalBank(const RunSettings& settings, RunState& state, GraphOutput& graph,
                           RunEvents& events, const RunOptions& options = {});
RunOutcome runListFile(const RunSettings& settings, RunState& state, GraphOutput& graph,
                       RunEvents& events, const RunOptions& options = {});

} // namespace bypass
