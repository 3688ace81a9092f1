// Whether a bank holds the target at every frequency of the band, not only at
// the points of a grid: the grid first, then each local maximum of |Z| /
// target refined between its neighbours, then a proof for every stretch
// between grid points that nothing in it rises above the target.
#pragma once

#include "engine/optimiser/optimiser_model.h"

#include <vector>

namespace bypass {

struct BandVerdict {
    bool meets = false;    // proven under the target over the whole band
    double worstRatio = 0; // the largest |Z| / target found, and where
    double worstHz = 0;
    double violationHz = 0; // where it was found above the target, or could not be proven under
};

class BandChecker {
  public:
    BandChecker(const OptimiseModel& model, int gridPointsPerDecade);

    // Counts per candidate.
    BandVerdict check(const std::vector<int>& counts) const;

    // The largest |Z| / target on the grid alone; it stops at the first point
    // above `stopAbove` and returns that point's.
    double gridWorst(const std::vector<int>& counts, double stopAbove) const;

    // |Z| / target of the counts at any frequency.
    double ratio(const std::vector<int>& counts, double hertz) const;

    const FrequencyTable& grid() const { return grid_; }

  private:
    struct Stretch {
        double fromHz, toHz;
    };
    // False, with the frequency, where a point of the stretch lies above the
    // target or the stretch could not be proven under it.
    bool proveStretch(const std::vector<int>& counts, Stretch stretch, BandVerdict& verdict,
                      long long& budget) const;
    double refineMaximum(const std::vector<int>& counts, double fromHz, double toHz,
                         double& atHz) const;

    const OptimiseModel& model_;
    FrequencyTable grid_;
};

} // namespace bypass
