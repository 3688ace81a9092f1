// bypasscalc-batch --fit: capacitor list lines from makers' Touchstone files
// and SPICE models,
// printed or added to an existing list file, without a run.
#pragma once

#include "engine/analysis/spice_model_part.h"
#include "engine/analysis/touchstone_part.h"

#include <string>
#include <vector>

namespace bypass {

struct FitRequest {
    // Touchstone files, one list line each, and SPICE models (.lib, .mod,
    // .sub, .cir, .sp), one line for each subcircuit no other one calls.
    std::vector<std::string> files;
    TouchstonePartOptions part; // connection, band and count for every file
    std::string subcircuit;     // --subckt: the one subcircuit of each model to fit
    int modelPointsPerDecade = defaultModelPointsPerDecade; // where a model is evaluated
    std::string appendList; // the list file to add the lines to; empty: print them
};

struct FitOutcome {
    int exitStatus = 0; // 0 done, 1 refused or not written
    std::string out;    // for standard output: the list lines
    std::string err;    // for standard error: each file's fit summary and warning, or the refusal
};

// Fits every file, and only when all of them fit prints the lines or adds
// them, in one replacement of the list file, after its last entry.
FitOutcome runFit(const FitRequest& request);

} // namespace bypass
