/*
 * Builds one frequency list for a net and evaluates each contributor's impedance magnitude over
 * it. The curves share that list, so ohms[k] belongs to frequencies[k]. Frequencies are gathered
 * as multipliers of the start frequency and sorted once the grid and the resonances are both in.
 */
#include "engine/sweep/contributor_curves.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace bypass {

std::vector<SweepFrequency> contributorFrequencies(const NetCircuit& circuit,
                                                   const SweepRange& range, int pointsPerDecade) {
    std::vector<SweepFrequency> frequencies;
    const int decades = range.endExponent - range.startExponent;
    // An unusable range gives an empty list, not an exception, and contributorCurves then returns
    // curves without points.
    if (range.startExponent < 0 || range.endExponent > 10 || decades <= 0 || pointsPerDecade <= 0) {
        return frequencies;
    }
    const double startHz = exactPowerOfTen(range.startExponent);
    std::vector<double> multipliers;
    for (int decade = 0; decade < decades; ++decade) {
        const double base = exactPowerOfTen(decade);
        for (int i = 0; i < pointsPerDecade; ++i) {
            // With 400 points per decade, i = 200 in decade 1 gives 10 x 10^0.5, about 31.6.
            multipliers.push_back(
                i == 0 ? base : base * std::pow(10.0, static_cast<double>(i) / pointsPerDecade));
        }
    }
    const double lastMultiplier = exactPowerOfTen(decades);
    // Each decade stops one step short of its end, which the next one supplies; the last end has
    // to be added here.
    multipliers.push_back(lastMultiplier);
    const int last = lastBankSlot(circuit.valueCount);
    for (int i = 1; i <= last; ++i) {
        const auto slot = static_cast<size_t>(i);
        const double resonance = circuit.effectiveBank.resonantFrequency[slot];
        if (circuit.effectiveBank.count[slot] != 0 && std::isfinite(resonance)) {
            const double multiplier = resonance / startHz;
            // The bounds are strict because both ends are already listed. From 10^6 to 10^9 Hz, a
            // resonance at 25 MHz gives 25, inside 1 .. 1000.
            if (multiplier > 1 && multiplier < lastMultiplier) {
                multipliers.push_back(multiplier);
            }
        }
    }
    std::sort(multipliers.begin(), multipliers.end());
    // unique drops only equal neighbours, so the sort must come first; entries with the same
    // resonance leave one point.
    multipliers.erase(std::unique(multipliers.begin(), multipliers.end()), multipliers.end());
    frequencies.reserve(multipliers.size());
    for (double multiplier : multipliers) {
        frequencies.push_back(SweepFrequency{startHz, multiplier});
    }
    return frequencies;
}

ContributorCurves contributorCurves(const NetCircuit& circuit, const SweepRange& range,
                                    int pointsPerDecade) {
    ContributorCurves result;
    result.frequencies = contributorFrequencies(circuit, range, pointsPerDecade);
    for (NetContributor contributor : netContributors(circuit)) {
        ContributorCurve curve;
        curve.contributor = contributor;
        curve.ohms.reserve(result.frequencies.size());
        for (const SweepFrequency& frequency : result.frequencies) {
            curve.ohms.push_back(
                std::abs(contributorImpedance(circuit, contributor, frequency.omega())));
        }
        result.curves.push_back(std::move(curve));
    }
    return result;
}

} // namespace bypass
