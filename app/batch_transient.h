// The batch program's step response: --step-load and what goes with it,
// refused before the run when the net cannot hold the load, computed by the
// run before its report is opened, printed after it, and written as CSV.
#pragma once

#include "engine/net/power_net.h"
#include "engine/transient/step_response.h"

#include <optional>
#include <string>

namespace bypass {

class BatchCommandLine;

struct TransientRequest {
    bool stepGiven = false; // --step-load
    StepLoad load;
    bool worstCase = false;        // --worst-case: print it
    std::string droopFile;         // --transient FILE.csv
    std::string worstWaveformFile; // --worst-waveform FILE.csv
};

// --step-load, --transient, --worst-case, --worst-waveform, --transient-span.
void addTransientOptions(BatchCommandLine& commandLine);

// Why the run's net cannot give a step response, known before the run (no
// net, no VRM, an ideal step on an impedance that grows without bound);
// empty when it can.
std::string transientRefusal(const TransientRequest& request, const PowerNet& net);

struct TransientRun {
    std::optional<StepResponse> response;
    std::string out; // for standard output
    std::string err; // for standard error: the note on the plane's loss, a refusal
};

// The step response of the run's bank in its net (the circuit the run
// sweeps), with the lines it prints. Asked by the run before its report is
// opened, so a net whose response cannot be had refuses the run before
// anything is written.
TransientRun runTransient(const TransientRequest& request, const NetCircuit& circuit);

// Writes --transient and --worst-waveform; appends a message per file that
// could not be written. Returns whether every file was written.
bool writeTransientFiles(const TransientRequest& request, const StepResponse& response,
                         std::string& errors);

} // namespace bypass
