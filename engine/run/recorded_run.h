// One way to wire a run, for the main window and the batch program alike:
// the settings and what the caller asks of the run besides its report (a
// target to check the curve against), in; the run's events out to the
// caller's listener; and, when it completes, the record of the completed run.
// The programs differ only in how they make the settings and show the events;
// what a completed run hands on (exports, JSON, the graph's curves) is made
// afterwards from the record.
#pragma once

#include "engine/run/completed_run.h"
#include "engine/run/graph_output.h"
#include "engine/run/run.h"
#include "engine/run/run_events.h"

#include <optional>
#include <string>

namespace bypass {

struct RunRequests {
    // The target the curve is checked against as it is drawn; a run has a
    // target exactly when this holds one.
    std::optional<double> targetOhms;
    std::string programVersion; // for the record's inputs
};

// The target the fields of the main window give a run: that of a list-file
// run whose target line is ticked, when its number is above 0. (In internal
// mode the target field is hidden and not read.)
std::optional<double> targetOfFields(const RunSettings& settings);

struct RecordedRun {
    RunOutcome outcome;
    std::optional<CompletedRun> completed; // when the outcome is completed
};

// Starts the run (startRun) with the settings, drawing on `graph` and telling
// `events` everything as it happens, and records it.
RecordedRun runAndRecord(const RunSettings& settings, const RunRequests& requests, RunState& state,
                         GraphOutput& graph, RunEvents& events, const RunOptions& options);

} // namespace bypass
