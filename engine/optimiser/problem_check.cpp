// What the optimiser's answers and objectives are called, and whether a
// problem can be solved at all.
#include "engine/optimiser/optimiser.h"

#include <cmath>
#include <string>

namespace bypass {

const char* objectiveName(OptimiseObjective objective) {
    switch (objective) {
    case OptimiseObjective::Count:
        return "count";
    case OptimiseObjective::Lines:
        return "lines";
    case OptimiseObjective::Cost:
        return "cost";
    }
    // Reached only by a value outside the enumerators.
    return "count";
}

const char* statusName(OptimiseStatus status) {
    switch (status) {
    case OptimiseStatus::Optimal:
        return "optimal";
    case OptimiseStatus::Feasible:
        return "feasible";
    case OptimiseStatus::Infeasible:
        return "infeasible";
    case OptimiseStatus::Unknown:
        return "unknown";
    }
    return "unknown";
}

// Checks run in order and the first failure is returned, so the text names one problem even when
// there are several.
std::string checkProblem(const OptimiseProblem& problem) {
    const int entries = lastBankSlot(problem.valueCount);
    bool anyPart = false;
    for (int entry = 1; entry <= entries; ++entry) {
        // The same threshold as buildModel's rounding down: 0.9 leaves an entry out, 1.5 allows
        // one capacitor.
        anyPart = anyPart || problem.library.count[static_cast<size_t>(entry)] >= 1;
    }
    if (!anyPart) {
        return "the library holds no part that may be used: every entry has a count below 1";
    }
    // Written as a negation so that a NaN frequency is refused too; equal ends also fail.
    if (!(problem.fromHz < problem.toHz)) {
        return "the band must rise: F1 must be below F2";
    }
    // Both limits are inclusive, so a band from exactly 100000 Hz passes.
    if (!(problem.fromHz >= optimiseLowestHz) || !(problem.toHz <= optimiseHighestHz)) {
        return "the band must lie within 100000 to 1e10 Hz";
    }
    if (problem.target.points.empty()) {
        return "there is no target";
    }
    for (const auto& point : problem.target.points) {
        // The model divides by the target, so zero, negative, NaN and infinite values are all
        // refused here.
        if (!(point.second > 0) || !std::isfinite(point.second)) {
            return "the target must be above 0 ohm";
        }
    }
    // An unset maximum is valid and leaves only the limits of the entries.
    if (problem.maxTotal && *problem.maxTotal < 1) {
        return "the maximum total must be at least 1";
    }
    if (problem.objective == OptimiseObjective::Cost) {
        for (int entry = 1; entry <= entries; ++entry) {
            // Entries that cannot be used need no cost.
            if (!(problem.library.count[static_cast<size_t>(entry)] >= 1)) {
                continue;
            }
            bool priced = false;
            for (const NetPart& part : problem.net.parts) {
                // A cost of zero counts as priced; a missing, negative or non-finite one does not.
                // One acceptable part for the entry is enough.
                if (part.entry == entry && part.cost && *part.cost >= 0 &&
                    std::isfinite(*part.cost)) {
                    priced = true;
                }
            }
            if (!priced) {
                return "the cost objective needs a cost for every part: library entry " +
                       std::to_string(entry) + " has no [[part]] cost in the net file";
            }
        }
    }
    return {};
}

} // namespace bypass
