// What a run reports as it goes, in the order it happens. The main window
// shows each event on its controls; the batch program prints what a shell
// user wants to see; a test records them. Every event has an empty default,
// so a listener overrides only those it needs. (runAndRecord passes each one
// on through recorded_run.cpp: a new event is added there as well.)
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/run/run_outcome.h"
#include "engine/sweep/sweep.h"

#include <cstdint>
#include <string>

namespace bypass {

// How much of its display a run wants brought up to date at a step: a window
// repaints, a listener without a display does nothing.
enum class Refresh {
    Everything, // all the run has shown so far
    Caption,    // only the progress caption
};

class RunEvents {
  public:
    virtual ~RunEvents() = default;

    // The run has begun: the result line is emptied and its labels ("Found
    // a", "at (MHz)") shown.
    virtual void resultLineCleared() {}
    // The progress caption of Start: "Starting", "Running", back to "Start".
    virtual void caption(const std::string& text) { (void)text; }
    virtual void refresh(Refresh what) { (void)what; }

    // The bank the run sweeps is in the run state now.
    virtual void bankReplaced(const CapacitorBank& bank, double valueCount) {
        (void)bank;
        (void)valueCount;
    }
    // List-file run: the comments with the file's comment lines added, then
    // how many values were read and their total capacitance.
    virtual void commentsReplaced(const std::string& comments) { (void)comments; }
    virtual void valuesRead(double valueCount) { (void)valueCount; }
    virtual void totalCapacitance(double microfarads) { (void)microfarads; }

    // A minimum or maximum of the impedance; its report row is written.
    virtual void turningPoint(const TurningPoint& point) { (void)point; }
    // Between blocks of sweep points.
    virtual void progress(std::int64_t pointsDone, std::int64_t pointsTotal) {
        (void)pointsDone;
        (void)pointsTotal;
    }

    // A notice beside the outcome (a report that could not be closed after a
    // refusal, for one).
    virtual void message(const std::string& text) { (void)text; }
    // Something about the run's power net that the user should know before
    // trusting the curve (net_report.h's warnings), before the sweep.
    virtual void netWarning(const std::string& text) { (void)text; }
    // A completed run's comments, for the graph data window.
    virtual void graphComments(const std::string& comments) { (void)comments; }

    // How the run ends, reported once, as soon as it is decided; a refused
    // run may still put its caption back after it. The run returns the same
    // outcome.
    virtual void ended(const RunOutcome& outcome) { (void)outcome; }
};

// The result line for a turning point: its kind, "Min" or "Max", and its
// frequency in MHz with the pattern "#.####".
struct ResultLine {
    std::string kind;
    std::string frequencyMHz;
};
ResultLine resultLineFor(const TurningPoint& point);

// The result line as one sentence: "Found a Min at (MHz) 503.29".
std::string resultSentence(const ResultLine& line);

} // namespace bypass
