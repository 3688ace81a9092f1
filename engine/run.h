// Starting a run: the settings go in, events come out as the run goes, and
// the outcome comes back. The main window and the batch program both start
// runs this way; nothing here knows about either.
#pragma once

#include "graph_output.h"
#include "run_events.h"
#include "run_outcome.h"
#include "run_settings.h"
#include "run_state.h"

#include <atomic>

namespace bypass {

struct RunOptions {
    // Looked at between blocks of sweep points: once true, the run stops
    // there and nothing it wrote or drew is kept. Only a run that can be
    // stopped keeps a copy of the graph to put back, which costs a copy of
    // both canvases, so null (the default) means it cannot be stopped.
    const std::atomic<bool>* stopRequested = nullptr;
};

// Start: the internal-bank run in internal mode, the list-file run in file
// mode. The state (bank, value count, curve number) is the caller's and
// outlives the run; the graph is drawn on as the run goes. A run started on
// a state that a run is already working on returns a refusal at once and
// reports nothing.
RunOutcome startRun(const RunSettings& settings, RunState& state, GraphOutput& graph,
                    RunEvents& events, const RunOptions& options = {});

// The two runs, for callers that know the mode; startRun chooses between them.
RunOutcome calcinternal(const RunSettings& settings, RunState& state, GraphOutput& graph,
                        RunEvents& events, const RunOptions& options = {});
RunOutcome calcfromfile(const RunSettings& settings, RunState& state, GraphOutput& graph,
                        RunEvents& events, const RunOptions& options = {});

} // namespace bypass
