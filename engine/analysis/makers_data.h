// A maker's data file fitted to capacitor list lines, whichever kind it is: a
// Touchstone file (one line) or a SPICE model library (one line for each
// subcircuit that no other one calls, or for the one asked for). Both
// programs fit makers' files through here, so the batch program's --fit and
// the main window's Add Part give the same lines for the same file.
#pragma once

#include "engine/analysis/spice_model_part.h"
#include "engine/analysis/touchstone_part.h"
#include "engine/files/spice_model.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bypass {

struct MakersDataOptions {
    TouchstonePartOptions part; // connection, band and count (the band: of a model too)
    std::string subcircuit;     // the one subcircuit of a model to fit; empty: each top one
    int modelPointsPerDecade = defaultModelPointsPerDecade; // where a model is evaluated
    // A model's impedance takes a while: raised, the flag stops it between
    // points; progress is called after each point (a Touchstone file is read
    // and fitted at once).
    const std::atomic<bool>* stop = nullptr;
    std::function<void(size_t pointsDone, size_t pointsTotal)> progress;
};

struct MakersDataFit {
    std::string error;                  // the whole message (file, line, reason); empty on success
    bool stopped = false;               // by the stop flag: no lines, no error
    std::vector<std::string> listLines; // "M, C, L, R, name", one for each part fitted
    // For people, a line each ending in a line end: for a model, the points
    // computed; then each part's fit summary, with its "warning:" line when poor.
    std::string summary;
};

// Reads the file (a SPICE model when its name says so, else Touchstone) and
// fits it; nothing is written.
MakersDataFit fitMakersData(const std::string& path, const MakersDataOptions& options);

// The same for a SPICE model already read from the file `path`.
MakersDataFit fitMakersModel(const SpiceModel& model, const std::string& path,
                             const MakersDataOptions& options);

} // namespace bypass
