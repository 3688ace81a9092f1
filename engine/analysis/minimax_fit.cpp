#include "engine/analysis/minimax_fit.h"

#include <algorithm>
#include <functional>
#include <numbers>

namespace bypass {

namespace {

using Vector3 = std::array<double, 3>;

// The model at one point: the deviation e = ln |Z model| - ln |Z data| with
// its gradient and Hessian in the parameters, and the phase difference with
// its gradient.
struct PointTerms {
    double deviation;
    Vector3 gradient;
    Matrix3 hessian;
    double phaseDifference;
    Vector3 phaseGradient;
};

PointTerms pointTerms(const RlcParameters& p, const FitSample& s, bool withPhase) {
    const double c = std::exp(p[0]), l = std::exp(p[1]), r = std::exp(p[2]);
    const double xl = s.omega * l, xc = 1 / (s.omega * c);
    const double x = xl - xc;
    const double square = r * r + x * x;
    // S = r^2 + x^2; dx/dlnC = xc, dx/dlnL = xl, dr/dlnR = r.
    const Vector3 dS = {2 * x * xc, 2 * x * xl, 2 * r * r};
    const Matrix3 ddS = {{{2 * xc * xc - 2 * x * xc, 2 * xc * xl, 0},
                          {2 * xc * xl, 2 * xl * xl + 2 * x * xl, 0},
                          {0, 0, 4 * r * r}}};
    PointTerms t;
    t.deviation = 0.5 * std::log(square) - s.logMagnitude;
    for (int j = 0; j < 3; ++j) {
        t.gradient[j] = dS[j] / (2 * square);
        for (int k = 0; k < 3; ++k) {
            t.hessian[j][k] = ddS[j][k] / (2 * square) - dS[j] * dS[k] / (2 * square * square);
        }
    }
    if (withPhase) {
        t.phaseDifference = std::remainder(std::atan2(x, r) - s.phase, 2 * std::numbers::pi);
        t.phaseGradient = {r * xc / square, r * xl / square, -x * r / square};
    } else {
        t.phaseDifference = 0;
        t.phaseGradient = {};
    }
    return t;
}

// A smooth objective near p: its value, gradient and a Hessian.
struct Local {
    double value = INFINITY;
    Vector3 gradient{};
    Matrix3 hessian{};
};

// The largest deviation smoothed, (1/beta) ln sum exp(beta |e|) over both
// signs, which lies above the largest |e| by at most ln(2n) / beta; plus
// `phaseWeight` times the mean square phase difference.
Local smoothedObjective(const RlcParameters& p, std::span<const FitSample> samples,
                        const std::vector<size_t>& subset, double beta, double phaseWeight,
                        bool withDerivatives) {
    std::vector<PointTerms> terms;
    terms.reserve(subset.size());
    double largest = 0;
    for (size_t index : subset) {
        terms.push_back(pointTerms(p, samples[index], phaseWeight > 0));
        largest = std::fmax(largest, std::fabs(terms.back().deviation));
    }
    Local local;
    double sum = 0, phaseSum = 0;
    Vector3 weighted{};
    Matrix3 second{};
    Vector3 phaseSlope{};
    Matrix3 phaseSecond{};
    for (const PointTerms& t : terms) {
        // Terms below e^-700 of the largest add nothing a double can hold.
        const double upExponent = beta * (t.deviation - largest);
        const double downExponent = beta * (-t.deviation - largest);
        const double up = upExponent < -700 ? 0 : std::exp(upExponent);
        const double down = downExponent < -700 ? 0 : std::exp(downExponent);
        sum += up + down;
        phaseSum += t.phaseDifference * t.phaseDifference;
        if (!withDerivatives) {
            continue;
        }
        for (int j = 0; j < 3; ++j) {
            weighted[j] += (up - down) * t.gradient[j];
            phaseSlope[j] += 2 * t.phaseDifference * t.phaseGradient[j];
            for (int k = 0; k < 3; ++k) {
                second[j][k] += (up + down) * beta * t.gradient[j] * t.gradient[k] +
                                (up - down) * t.hessian[j][k];
                phaseSecond[j][k] += 2 * t.phaseGradient[j] * t.phaseGradient[k];
            }
        }
    }
    const double count = static_cast<double>(terms.size());
    local.value = largest + std::log(sum) / beta + phaseWeight * phaseSum / count;
    if (!std::isfinite(local.value)) {
        local.value = INFINITY;
        return local;
    }
    if (withDerivatives) {
        for (int j = 0; j < 3; ++j) {
            local.gradient[j] = weighted[j] / sum + phaseWeight * phaseSlope[j] / count;
        }
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                const double gj = weighted[j] / sum, gk = weighted[k] / sum;
                local.hessian[j][k] =
                    second[j][k] / sum - beta * gj * gk + phaseWeight * phaseSecond[j][k] / count;
            }
        }
    }
    return local;
}

using Objective = std::function<Local(const RlcParameters&, bool withDerivatives)>;

// Damped Newton steps (Levenberg-Marquardt on the Hessian) for as long as
// they lower the objective.
RlcParameters minimise(const Objective& objective, RlcParameters p) {
    Local here = objective(p, true);
    double damping = 1e-6;
    for (int iteration = 0; iteration < 200; ++iteration) {
        Vector3 step{};
        bool accepted = false;
        double decrease = 0;
        while (damping < 1e20) {
            Matrix3 damped = here.hessian;
            double scale = 0;
            for (int j = 0; j < 3; ++j) {
                scale = std::fmax(scale, std::fabs(here.hessian[j][j]));
            }
            for (int j = 0; j < 3; ++j) {
                damped[j][j] += damping * (std::fabs(here.hessian[j][j]) + 1e-12 * scale + 1e-300);
            }
            const Vector3 minusGradient = {-here.gradient[0], -here.gradient[1], -here.gradient[2]};
            if (solve3(damped, minusGradient, step)) {
                const RlcParameters trial = {p[0] + step[0], p[1] + step[1], p[2] + step[2]};
                const Local there = objective(trial, false);
                if (there.value < here.value) {
                    decrease = here.value - there.value;
                    p = trial;
                    here = objective(p, true);
                    damping = std::fmax(damping / 10, 1e-12);
                    accepted = true;
                    break;
                }
            }
            damping *= 10;
        }
        // Far below what the margin can tell apart: 1e-12 nepers is 1e-11 dB.
        if (!accepted || decrease < 1e-12 ||
            std::fmax(std::fabs(step[0]), std::fmax(std::fabs(step[1]), std::fabs(step[2]))) <
                1e-12) {
            break;
        }
    }
    return p;
}

struct Worst {
    double nepers = 0;
    size_t index = 0;
};

// The largest deviation over every sample, exactly, without a logarithm per
// point: the ratio of the squared magnitudes furthest from 1.
Worst worstOf(const RlcParameters& p, std::span<const FitSample> samples,
              std::vector<size_t>* peaks = nullptr, size_t peakCount = 0) {
    const double c = std::exp(p[0]), l = std::exp(p[1]), r = std::exp(p[2]);
    const double inverseC = 1 / c;
    double highest = 1, lowest = 1;
    size_t highestAt = 0, lowestAt = 0;
    bool undefined = false; // a ratio that is not a number: no deviation can be claimed
    std::vector<double> ratios;
    if (peaks) {
        ratios.resize(samples.size());
    }
    for (size_t i = 0; i < samples.size(); ++i) {
        const double x = samples[i].omega * l - inverseC / samples[i].omega;
        const double ratio = (r * r + x * x) / samples[i].normSquared;
        if (ratio > highest) {
            highest = ratio;
            highestAt = i;
        }
        if (ratio < lowest) {
            lowest = ratio;
            lowestAt = i;
        }
        undefined = undefined || std::isnan(ratio);
        if (peaks) {
            ratios[i] = ratio >= 1 ? ratio : 1 / ratio;
        }
    }
    Worst worst;
    const bool aboveIsFarther = highest * lowest >= 1; // highest >= 1 / lowest
    worst.index = aboveIsFarther ? highestAt : lowestAt;
    worst.nepers = 0.5 * std::log(aboveIsFarther ? highest : 1 / lowest);
    if (undefined || !std::isfinite(worst.nepers)) {
        worst.nepers = INFINITY;
    }
    if (peaks) {
        // The highest local peaks, for the points the subset lacks.
        std::vector<std::pair<double, size_t>> found;
        for (size_t i = 0; i < ratios.size(); ++i) {
            if ((i == 0 || ratios[i] >= ratios[i - 1]) &&
                (i + 1 == ratios.size() || ratios[i] >= ratios[i + 1])) {
                found.emplace_back(ratios[i], i);
            }
        }
        const size_t keep = std::min(peakCount, found.size());
        std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(keep),
                          found.end(), [](const auto& a, const auto& b) {
                              return a.first > b.first ||
                                     (a.first == b.first && a.second < b.second);
                          });
        for (size_t k = 0; k < keep; ++k) {
            peaks->push_back(found[k].second);
        }
    }
    return worst;
}

double smoothedLargest(const RlcParameters& p, std::span<const FitSample> samples,
                       const std::vector<size_t>& subset) {
    double largest = 0;
    for (size_t index : subset) {
        largest = std::fmax(largest, std::fabs(pointTerms(p, samples[index], false).deviation));
    }
    return largest;
}

// A subset of the samples on which the fit is worked out: all of them when
// they are few, every k-th of a long file otherwise (the first and last
// included); points are added where the whole file deviates more.
constexpr size_t subsetSize = 1000;
constexpr size_t peaksAdded = 32;

std::vector<size_t> startingSubset(size_t count) {
    std::vector<size_t> subset;
    const size_t stride = count <= subsetSize + subsetSize / 2 ? 1 : count / subsetSize;
    for (size_t i = 0; i < count; i += stride) {
        subset.push_back(i);
    }
    if (subset.back() != count - 1) {
        subset.push_back(count - 1);
    }
    return subset;
}

// Adds the peaks of the whole file that the subset lacks; false when there
// are none.
bool addPeaks(std::vector<size_t>& subset, const std::vector<size_t>& peaks) {
    bool added = false;
    for (size_t index : peaks) {
        auto at = std::lower_bound(subset.begin(), subset.end(), index);
        if (at == subset.end() || *at != index) {
            subset.insert(at, index);
            added = true;
        }
    }
    return added;
}

} // namespace

MinimaxRlc minimaxRlc(std::span<const FitSample> samples, const RlcParameters& start,
                      double marginNepers, double ceilingNepers) {
    MinimaxRlc result;
    result.parameters = start;
    Worst worst = worstOf(start, samples);
    result.optimumNepers = result.deviationNepers = worst.nepers;
    result.worstPoint = worst.index;
    if (samples.empty() || !std::isfinite(worst.nepers)) {
        return result;
    }
    result.converged = true;
    if (worst.nepers < marginNepers / 100) {
        return result; // the data are an R-L-C already
    }

    std::vector<size_t> subset = startingSubset(samples.size());
    // The smoothing's excess, ln(2n) / beta, ends well inside the margin.
    auto finalBeta = [&] {
        return std::log(2.0 * static_cast<double>(subset.size())) / (marginNepers / 8);
    };
    RlcParameters best = start;
    double beta = std::fmin(4 / worst.nepers, finalBeta());
    for (int round = 0; round < 40; ++round) {
        while (true) {
            const double b = beta;
            best = minimise(
                [&](const RlcParameters& p, bool derivatives) {
                    return smoothedObjective(p, samples, subset, b, 0, derivatives);
                },
                best);
            if (beta >= finalBeta()) {
                break;
            }
            beta = std::fmin(beta * 3, finalBeta());
        }
        std::vector<size_t> peaks;
        const Worst whole = worstOf(best, samples, &peaks, peaksAdded);
        if (whole.nepers <= smoothedLargest(best, samples, subset) + marginNepers / 4 ||
            !addPeaks(subset, peaks)) {
            break;
        }
        beta = finalBeta() / 27; // a few stages again, from nearby
    }
    worst = worstOf(best, samples);
    if (!(worst.nepers <= result.deviationNepers)) {
        return result; // the start was better; keep it
    }
    result.parameters = best;
    result.optimumNepers = result.deviationNepers = worst.nepers;
    result.worstPoint = worst.index;

    // Among the R-L-Cs within the margin, the phase decides: the weight on the
    // phase grows as long as the largest deviation stays within the level.
    double level = worst.nepers + marginNepers;
    if (worst.nepers <= ceilingNepers) {
        level = std::fmin(level, ceilingNepers);
    }
    if (level - worst.nepers < marginNepers / 10) {
        return result;
    }
    const double b = finalBeta();
    auto weighted = [&](double weight, const RlcParameters& from) {
        return minimise(
            [&](const RlcParameters& p, bool derivatives) {
                return smoothedObjective(p, samples, subset, b, weight, derivatives);
            },
            from);
    };
    double feasibleWeight = 0, infeasibleWeight = 0;
    RlcParameters chosen = best;
    Worst chosenWorst = worst;
    for (double weight = 1e-6; weight < 1e6; weight *= 10) {
        const RlcParameters candidate = weighted(weight, chosen);
        const Worst candidateWorst = worstOf(candidate, samples);
        if (!(candidateWorst.nepers <= level)) {
            infeasibleWeight = weight;
            break;
        }
        feasibleWeight = weight;
        chosen = candidate;
        chosenWorst = candidateWorst;
    }
    if (infeasibleWeight > 0 && feasibleWeight > 0) {
        for (int halving = 0; halving < 6; ++halving) {
            const double weight = std::sqrt(feasibleWeight * infeasibleWeight);
            const RlcParameters candidate = weighted(weight, chosen);
            const Worst candidateWorst = worstOf(candidate, samples);
            if (candidateWorst.nepers <= level) {
                feasibleWeight = weight;
                chosen = candidate;
                chosenWorst = candidateWorst;
            } else {
                infeasibleWeight = weight;
            }
        }
    }
    result.parameters = chosen;
    result.deviationNepers = chosenWorst.nepers;
    result.worstPoint = chosenWorst.index;
    return result;
}

} // namespace bypass
