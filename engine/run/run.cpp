/*
 * Chooses the bank's source by mode: InternalBank generates it, and any other mode value reads a
 * list file.
 */
#include "engine/run/run.h"

namespace bypass {

RunOutcome startRun(const RunSettings& settings, RunState& state, GraphOutput& graph,
                    RunEvents& events, const RunOptions& options) {
    if (settings.mode == RunMode::InternalBank) {
        return runInternalBank(settings, state, graph, events, options);
    }
    return runListFile(settings, state, graph, events, options);
}

} // namespace bypass
