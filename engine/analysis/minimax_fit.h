// The series R-L-C whose largest deviation from the data in log |Z| is the
// least (a minimax fit), and among those within a small margin of it the one
// whose phase agrees best with the data's.
#pragma once

#include "engine/analysis/rlc_model.h"

#include <span>

namespace bypass {

struct MinimaxRlc {
    RlcParameters parameters{}; // of the R-L-C chosen
    double optimumNepers = 0;   // the least largest deviation found, |ln(|Z model| / |Z data|)|
    double deviationNepers = 0; // the largest deviation of the R-L-C chosen
    size_t worstPoint = 0;      // where that deviation is, an index into the samples
    bool converged = false;
};

// Among R-L-Cs within `marginNepers` of the least largest deviation, the one
// with the least mean square phase difference; but not above `ceilingNepers`
// when the least is below it. Starts from `start` (the least-squares fit).
// Deterministic: the same samples give the same bits.
MinimaxRlc minimaxRlc(std::span<const FitSample> samples, const RlcParameters& start,
                      double marginNepers, double ceilingNepers);

} // namespace bypass
