// The record of a completed run: what it was asked to do, the bank it swept,
// its range, its turning points, its power net and, when it had a target, its
// compliance.
// The run makes it (recorded_run.h); the JSON document, the exports, the
// graph's list of curves and the batch program all read this one record.
#pragma once

#include "engine/analysis/target_compliance.h"
#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/run/run_settings.h"
#include "engine/sweep/sweep.h"
#include "engine/transient/step_response.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

// What the run was asked to do, as its caller knows it.
struct RunInputs {
    std::string programVersion;
    RunMode mode = RunMode::InternalBank;
    // Internal bank: the three numbers.
    double requestedValueCount = 0;
    double capsPerValue = 0;
    double resistanceOhms = 0;
    // List-file run: the capacitor list file.
    std::string listFileName;
    std::string reportFileName;
    int startExponent = 6;
    int endExponent = 9;
    double selectedStepFraction = 0.0001; // as chosen
    double sweepStepFraction = 0.0001;    // as swept (the internal run refines it for tiny R)
    std::string comments;
    std::optional<double> targetImpedanceOhms;
};

struct CompletedRun {
    RunInputs inputs;
    CapacitorBank bank;                      // the bank as swept
    double valueCount = 0;                   // values 1 .. valueCount of the bank
    SweepRange range;                        // as swept, with the step the sweep used
    std::vector<TurningPoint> turningPoints; // as the sweep reported them, in increasing frequency
    std::optional<ComplianceResult> compliance; // when the run had a target
    PowerNet net; // the power net around the bank; empty when the run had none
    std::optional<StepResponse> transient; // the rail's step response, when asked for
};

// The inputs of a run started with these settings, as the JSON document and
// the Touchstone header give them. The comments are the run's, with a list
// file's comment lines added.
RunInputs runInputsOf(const RunSettings& settings, std::string programVersion, std::string comments,
                      std::optional<double> targetOhms);

} // namespace bypass
