#include "engine/sweep/sweep_frequency.h"

#include "engine/numbers/number_text.h"

#include <array>
#include <cmath>

namespace bypass {

double exactPowerOfTen(int exponent) {
    static constexpr std::array<double, 11> powers = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                                      1e6, 1e7, 1e8, 1e9, 1e10};
    return powers.at(static_cast<size_t>(exponent));
}

namespace {

bool isSweepableRange(const SweepRange& range) {
    return range.startExponent >= 0 && range.endExponent <= 10 &&
           range.endExponent > range.startExponent && std::isfinite(range.stepFraction) &&
           range.stepFraction > 0;
}

std::string rangeText(const SweepRange& range) {
    return "the sweep from 10^" + std::to_string(range.startExponent) + " to 10^" +
           std::to_string(range.endExponent) + " Hz in steps of " +
           shortestNumberText(range.stepFraction);
}

} // namespace

LocatedTurningPoints locateTurningPoints(const SweepRange& range,
                                         const std::vector<TurningPoint>& turns) {
    LocatedTurningPoints located;
    if (!isSweepableRange(range)) {
        located.error = "Cannot locate turning points on " + rangeText(range);
        return located;
    }
    located.frequencies.reserve(turns.size());
    const double startHz = exactPowerOfTen(range.startExponent);
    const int decades = range.endExponent - range.startExponent;
    size_t next = 0;
    bool passed = false; // a turning point fell between two sweep points
    // The sweep's plan: inside decade k the multiplier starts at exactly 10^k
    // and grows by 10^k x stepFraction, the additions accumulated, while it
    // stays <= 10^(k+1).
    for (int k = 0; k < decades && next < turns.size() && !passed; ++k) {
        const double step = exactPowerOfTen(k) * range.stepFraction;
        const double decadeEnd = exactPowerOfTen(k + 1);
        if (turns[next].frequencyMHz > startHz * decadeEnd / 1e6) {
            continue; // every point of this decade lies below the next turning point
        }
        for (double m = exactPowerOfTen(k); m <= decadeEnd; m += step) {
            const double megahertz = startHz * m / 1e6; // as the sweep reports it
            while (next < turns.size() && turns[next].frequencyMHz == megahertz) {
                located.frequencies.push_back({startHz, m});
                ++next;
            }
            if (next == turns.size()) {
                break;
            }
            if (!(turns[next].frequencyMHz > megahertz)) {
                passed = true;
                break;
            }
        }
    }
    if (next < turns.size()) {
        located.frequencies.clear();
        located.error = "The turning point at " + shortestNumberText(turns[next].frequencyMHz) +
                        " MHz is not a point of " + rangeText(range);
    }
    return located;
}

} // namespace bypass
