// The curves of a net's contributors (net_contributors.h) over a run's
// range, for drawing beside the net's own curve.
#pragma once

#include "engine/net/net_contributors.h"
#include "engine/sweep/frequency_plan.h"
#include "engine/sweep/sweep_frequency.h"

#include <vector>

namespace bypass {

// Enough points for a smooth curve at any size the graph is shown.
inline constexpr int contributorPointsPerDecade = 400;

// Log-spaced frequencies over the range, pointsPerDecade to the decade
// (each decade's ends exact), with every entry's series resonance inside
// the range added in order, so that the bank's dips show at their depth.
std::vector<SweepFrequency> contributorFrequencies(const NetCircuit& circuit,
                                                   const SweepRange& range, int pointsPerDecade);

struct ContributorCurve {
    NetContributor contributor = NetContributor::Bank;
    std::vector<double> ohms; // |Z| at each of the frequencies
};

struct ContributorCurves {
    std::vector<SweepFrequency> frequencies;
    std::vector<ContributorCurve>
        curves; // one per contributor the net has, in netContributors' order
};

ContributorCurves contributorCurves(const NetCircuit& circuit, const SweepRange& range,
                                    int pointsPerDecade = contributorPointsPerDecade);

} // namespace bypass
