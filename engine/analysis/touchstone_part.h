// A capacitor list line from a maker's Touchstone file: read the file, take
// the part's impedance from it, fit the series R-L-C and format the line.
#pragma once

#include "engine/analysis/part_impedance.h"
#include "engine/analysis/rlc_fit.h"
#include "engine/files/file_problem.h"
#include "engine/files/list_line.h"

#include <complex>
#include <optional>
#include <span>
#include <string>

namespace bypass {

struct TouchstonePartOptions {
    TwoPortConnection connection = TwoPortConnection::ShuntThrough;
    std::optional<FitBand> band; // the whole file when not given
    double count = 1;            // M, capacitors of this part in the bank
    int ports = 0;               // 1 or 2; 0 takes it from the extension
    FitMethod method = FitMethod::Minimax;
};

struct TouchstonePart {
    // Empty on success; otherwise the whole message, naming the file (and the
    // line, for a file that does not read).
    std::string error;
    RlcFit fit;
    std::string listLine; // "M, C, L, R, name" without a line end
    std::string summary;  // fitSummary of the fit
};

TouchstonePart fitTouchstonePart(const std::string& path, const TouchstonePartOptions& options);

// The fit and the list line from a part's impedance, as a Touchstone file of
// these points gives them: the band and count of the options, `name` as the
// line's notes. An error is `where` with the reason added to its reason.
TouchstonePart fitImpedancePart(std::span<const double> frequencies,
                                std::span<const std::complex<double>> impedances,
                                const TouchstonePartOptions& options, const std::string& name,
                                const FileProblem& where);

} // namespace bypass
