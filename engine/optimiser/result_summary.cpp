/*
 * Writes a finished result as text, choosing the lines by status. An infeasible result tells of
 * the deciding frequency, an unknown one gives only the bound, and the other two give the
 * objective and the margin. The search's size and time close the text in every case.
 */
#include "engine/optimiser/result_summary.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace bypass {

namespace {

std::string number(double value) {
    char text[32];
    // Six significant digits, with an exponent for large values: 1234567 becomes 1.23457e+06.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

} // namespace

std::string resultSummary(const OptimiseResult& result) {
    std::ostringstream err;
    const std::string objective = objectiveName(result.objective);
    switch (result.status) {
    case OptimiseStatus::Optimal:
        err << "Status: optimal\n";
        break;
    case OptimiseStatus::Feasible:
        err << "Status: feasible (stopped before the search ended)\n";
        break;
    case OptimiseStatus::Infeasible:
        err << "Status: infeasible\n";
        break;
    case OptimiseStatus::Unknown:
        err << "Status: unknown (stopped before any bank that holds the target was found)\n";
        break;
    }
    if (result.status == OptimiseStatus::Infeasible) {
        // The same two fields serve both texts, but only the first says that this frequency alone
        // rules out every bank.
        if (result.singleFrequencyProof) {
            err << "No bank within the limits holds the target at "
                << number(result.worstFrequencyHz) << " Hz: the best reaches "
                << number(result.worstRatio) << " x the target there\n";
        } else {
            err << "Every frequency alone can be held, but no bank within the limits holds the "
                   "whole band; the hardest frequency is "
                << number(result.worstFrequencyHz) << " Hz, where the best reaches "
                << number(result.worstRatio) << " x the target\n";
        }
    } else if (result.status == OptimiseStatus::Unknown) {
        // No bank was found, so there is no objective value or margin to print, yet the bound
        // still holds.
        err << "Lower bound: " << objective << " = " << number(result.lowerBound) << "\n";
    } else {
        err << "Objective: " << objective << " = " << number(result.objectiveValue)
            << ", lower bound " << number(result.lowerBound);
        // A best value of 12 against a bound of 10 prints a gap of 2. An optimal result has none
        // to show, as the two are equal.
        if (result.status == OptimiseStatus::Feasible) {
            err << " (gap " << number(result.objectiveValue - result.lowerBound) << ")";
        }
        err << "\n";
        // The ratio is turned into decibels with the sign reversed, so a bank under the target
        // shows a positive figure: 0.5 gives 6.0206 dB below.
        err << "Worst margin: |Z| / target = " << number(result.worstRatio) << " ("
            << number(-20 * std::log10(result.worstRatio)) << " dB below) at "
            << number(result.worstFrequencyHz) << " Hz\n";
    }
    err << "Search: " << result.nodes << " boxes explored, " << result.pruned << " pruned, "
        << number(result.seconds) << " s\n";
    return err.str();
}

} // namespace bypass
