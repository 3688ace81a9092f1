// bypasscalc-batch --fit: capacitor list lines from makers' Touchstone files,
// printed or added to an existing list file, without a run.
#pragma once

#include "app/batch_results.h"
#include "engine/analysis/touchstone_part.h"

#include <string>
#include <vector>

namespace bypass {

struct FitRequest {
    std::vector<std::string> files; // Touchstone files, one list line each
    TouchstonePartOptions part;     // connection, band and count for every file
    std::string appendList;         // the list file to add the lines to; empty: print them
};

struct FitRequestParse {
    FitRequest request;
    std::string usageError; // empty when the options can be used
};

// Whether any option of the fit mode is given: --fit, --count, --append,
// --fit-band or --series-through.
bool asksForFit(const BatchOptionMap& options, const std::vector<std::string>& files);

// The fit mode's options: the files given after --fit, and --count,
// --append, --fit-band and --series-through. Refuses values that are not
// usable and any option of a run beside them.
FitRequestParse parseFitRequest(const std::vector<std::string>& files,
                                const BatchOptionMap& options);

struct FitOutcome {
    int exitStatus = 0; // 0 done, 1 refused or not written
    std::string out;    // for standard output: the list lines
    std::string err;    // for standard error: each file's fit summary and warning, or the refusal
};

// Fits every file, and only when all of them fit prints the lines or adds
// them, in one replacement of the list file, after its last entry.
FitOutcome runFit(const FitRequest& request);

} // namespace bypass
