// Where the search starts: what each frequency alone allows the whole box of
// counts (the root's bounds, and the frequency that proves a problem
// infeasible), a quick bank that holds the target, and the order the parts
// are branched on.
#pragma once

#include "engine/optimiser/band_check.h"
#include "engine/optimiser/optimiser_model.h"
#include "engine/optimiser/subtree_search.h"

#include <optional>
#include <vector>

namespace bypass {

// Counts per candidate as counts per library entry.
std::vector<int> libraryCounts(const OptimiseModel& model, const std::vector<int>& counts);

// The bank's totals, counts per candidate.
FoundBank describe(const OptimiseModel& model, std::vector<int> counts);

// The bank's value of the objective (distinct parts for Lines).
double objectiveOf(const FoundBank& bank, OptimiseObjective objective);

// What the whole box of counts allows at each frequency of the grid, on its
// own: the frequency that comes closest to being beyond every bank.
struct RootAnalysis {
    double worstShortfall = 0; // need / best reachable |Y|; above 1: beyond every bank
    size_t worstSample = 0;
    std::vector<int> closestBank; // the bank that reaches the best there
    int leastTotal = 0;           // no bank with fewer capacitors holds every frequency
};

RootAnalysis analyseRoot(const OptimiseModel& model, const FrequencyTable& grid);

// A bank that holds the target, quickly: every part at its most, then one
// capacitor taken away at a time, the one that saves most and leaves the
// lowest grid ratio, while the grid still holds (and where none can go, two
// exchanged for one of another part, for the count and the cost); proven on
// the band at the end (or, where the proof fails, at the last step back that
// passes).
std::optional<FoundBank> greedyBank(const OptimiseModel& model, const BandChecker& checker,
                                    const StopSignal& stop);

// The candidates in the order the search branches on them.
std::vector<int> branchingOrder(const OptimiseModel& model);

} // namespace bypass
