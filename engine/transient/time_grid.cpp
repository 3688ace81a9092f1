/*
 * Chooses the times at which the ramp-step response is sampled, first over the rise and then over
 * the settling. Both public functions turn each pole into a spacing and a time until which its
 * term counts, measured against the response's largest size. The shared walk then steps through
 * the segment, taking at each time the finest spacing still in force, and finishes exactly on the
 * segment's end.
 */
#include "engine/transient/time_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bypass {

namespace {

// A pole's term matters until `until`; while it does, samples are at most
// `spacing` apart.
struct PoleResolution {
    double until = 0;
    double spacing = 0;
};

double poleSpacing(std::complex<double> pole) {
    const double decay = std::abs(pole.real());
    const double angular = std::abs(pole.imag());
    // A pole without decay sets no limit here and one without an imaginary part none below, so a
    // pole at 0 gives an infinite spacing.
    double spacing = decay > 0 ? 0.25 / decay : std::numeric_limits<double>::infinity();
    if (angular > 0) {
        spacing = std::min(spacing, 2 * pi / angular / 16);
    }
    return spacing;
}

// Relative to responseScale: a term as large as the scale counts for ln(1e9), about 20.7 decay
// times, which at a quarter decay time a step makes some 83 samples.
constexpr double mattersFraction = 1e-9;
constexpr double samplesPerSegmentLimit = 1e6;

// Walks from `from` to `to` with the finest spacing of the terms that still
// matter, and at most `baseSpacing(t)`.
template <typename Base>
std::vector<double> walk(std::vector<PoleResolution> resolutions, double from, double to,
                         Base baseSpacing, double forced) {
    std::sort(resolutions.begin(), resolutions.end(),
              [](const PoleResolution& x, const PoleResolution& y) { return x.until < y.until; });
    // finest[i] is the smallest spacing among the terms from i on, in order of expiry. The extra
    // infinite entry serves once every term has expired.
    std::vector<double> finest(resolutions.size() + 1, std::numeric_limits<double>::infinity());
    for (size_t i = resolutions.size(); i-- > 0;) {
        finest[i] = std::min(finest[i + 1], resolutions[i].spacing);
    }
    // This floor keeps the walk near a million steps however fast a pole is, and gets it moving
    // for an ideal step, where the base spacing 0.02 t is 0 at t = 0.
    const double smallest = (to - from) / samplesPerSegmentLimit;
    std::vector<double> times;
    size_t next = 0;
    bool forcedPlaced = !(forced > from && forced < to);
    double t = from;
    while (t < to) {
        times.push_back(t);
        while (next < resolutions.size() && resolutions[next].until <= t) {
            ++next;
        }
        const double spacing = std::max(std::min(finest[next], baseSpacing(t)), smallest);
        double following = t + spacing;
        if (!forcedPlaced && following >= forced) {
            following = forced;
            forcedPlaced = true;
        }
        if (!(following > t)) {
            break; // the spacing is below the time's resolution
        }
        t = following;
    }
    times.push_back(to);
    return times;
}

double responseScale(const RampStep& step) {
    double largest = std::abs(step.finalOhms);
    for (const auto& c : step.settleCoefficients) {
        largest = std::max(largest, std::abs(c));
    }
    return largest;
}

} // namespace

std::vector<double> riseSampleTimes(const RampStep& step) {
    const double rise = step.riseSeconds;
    if (!(rise > 0)) {
        return {};
    }
    const double threshold = mattersFraction * responseScale(step);
    std::vector<PoleResolution> resolutions;
    for (size_t i = 0; i < step.poles.size(); ++i) {
        const std::complex<double> p = step.poles[i];
        // The transient part of r t^2 phi2(p t) / t_r is r e^(p t) / (p^2 t_r).
        const double size = std::abs(step.residues[i] / (p * p)) / rise;
        const double decay = -p.real();
        double until = rise;
        if (decay > 0 && size > threshold) {
            until = std::min(rise, std::log(size / threshold) / decay);
        } else if (size <= threshold) {
            until = 0;
        }
        resolutions.push_back({until, poleSpacing(p)});
    }
    return walk(
        std::move(resolutions), 0, rise, [rise](double) { return rise / 64; }, -1);
}

std::vector<double> settleSampleTimes(const RampStep& step, double span, double to) {
    const double rise = step.riseSeconds;
    const double threshold = mattersFraction * responseScale(step);
    std::vector<PoleResolution> resolutions;
    for (size_t i = 0; i < step.poles.size(); ++i) {
        const std::complex<double> p = step.poles[i];
        const double size = std::abs(step.settleCoefficients[i]);
        const double decay = -p.real();
        double until = to;
        if (size <= threshold) {
            // Expires at the segment's start, so walk drops the term before its first step.
            until = rise;
        } else if (decay > 0) {
            until = std::min(to, rise + std::log(size / threshold) / decay);
        }
        resolutions.push_back({until, poleSpacing(p)});
    }
    // Past the span the samples serve the worst case only: the poles' own
    // spacing, and a log scale.
    const double even = span / 4000;
    return walk(
        std::move(resolutions), rise, to,
        [even, span](double t) { return t < span ? std::min(0.02 * t, even) : 0.02 * t; }, span);
}

} // namespace bypass
