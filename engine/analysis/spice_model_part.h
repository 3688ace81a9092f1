// Capacitor list lines from a maker's SPICE model: each subcircuit that no
// other one calls (or the one asked for) laid out, its impedance computed at
// log-spaced points over the fit band, and fitted as a Touchstone file of
// those points would be.
#pragma once

#include "engine/analysis/touchstone_part.h"
#include "engine/files/spice_model.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bypass {

inline constexpr double defaultModelBandLowHz = 1e3;
inline constexpr double defaultModelBandHighHz = 1e10;
inline constexpr int defaultModelPointsPerDecade = 200;

struct SpiceModelPartOptions {
    std::optional<FitBand> band; // defaultModelBandLowHz to defaultModelBandHighHz when not given
    int pointsPerDecade = defaultModelPointsPerDecade;
    double count = 1; // M, capacitors of each part in the bank
    FitMethod method = FitMethod::Minimax;
    std::string subcircuit; // the one to fit; empty: every one no other calls
    // Raised: stop between points, with nothing fitted.
    const std::atomic<bool>* stop = nullptr;
    // After each point computed: the points done and all there are to do.
    std::function<void(size_t pointsDone, size_t pointsTotal)> progress;
};

struct SpiceModelPart {
    std::string subcircuit; // as the file names it; also the list line's notes
    TouchstonePart part;
};

struct SpiceModelParts {
    std::string error;    // the whole message; empty on success
    bool stopped = false; // by the stop flag: no parts, no error
    std::vector<SpiceModelPart> parts;
    // The points computed: how many, and the band's ends.
    size_t pointCount = 0;
    double lowHz = 0;
    double highHz = 0;
};

// Reads the model file and fits its parts. Refuses the file (with its line
// and reason) when it cannot be read, when a part to fit has not two ports or
// an impedance that its elements do not define, and when a fit fails.
SpiceModelParts fitSpiceModelParts(const std::string& path, const SpiceModelPartOptions& options);

// The same from a model already read; fileName stands for the file.
SpiceModelParts fitSpiceModel(const SpiceModel& model, const std::string& fileName,
                              const SpiceModelPartOptions& options);

// "1401 points from 1000 to 1e+10 Hz": the points a fit was made from.
std::string modelPointsText(const SpiceModelParts& parts);

} // namespace bypass
