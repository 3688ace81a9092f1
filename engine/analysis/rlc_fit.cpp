/*
 * Fits one series R-L-C to impedance samples by comparing log magnitudes. The input is filtered
 * into samples, starting values are read off the capacitive, inductive and smallest-magnitude
 * points, and refine improves them by least squares. The minimax method then continues from that
 * result, and both methods end by converting logarithms back to component values and deviations to
 * dB. Throughout, the list of used indices runs parallel to the samples and leads back to the
 * caller's arrays. Refusals return a result with only the error set.
 */
#include "engine/analysis/rlc_fit.h"

#include "engine/analysis/minimax_fit.h"

#include "engine/bank/capacitor_bank.h"
#include "engine/numbers/number_text.h"

#include <array>
#include <cmath>
#include <vector>

namespace bypass {

namespace {

using Parameters = RlcParameters;

// Sum of squared log-magnitude residuals. A sum that is NaN or infinite becomes INFINITY, so
// refine's strict comparison can never accept such a trial.
double cost(const Parameters& p, const std::vector<FitSample>& samples) {
    double sum = 0;
    for (const FitSample& s : samples) {
        const double residual = logModelMagnitude(p, s.omega, nullptr) - s.logMagnitude;
        sum += residual * residual;
    }
    return std::isfinite(sum) ? sum : INFINITY;
}

// Levenberg-Marquardt: each round builds the normal equations at p, then tries damped steps until
// one lowers the cost. The cost therefore never rises, and the result is at worst the starting
// point.
Parameters refine(Parameters p, const std::vector<FitSample>& samples) {
    double current = cost(p, samples);
    double lambda = 1e-3;
    for (int iteration = 0; iteration < 500; ++iteration) {
        std::array<std::array<double, 3>, 3> normal{};
        std::array<double, 3> slope{};
        for (const FitSample& s : samples) {
            std::array<double, 3> g{};
            const double residual = logModelMagnitude(p, s.omega, &g) - s.logMagnitude;
            for (int j = 0; j < 3; ++j) {
                // The residual is model minus data, so subtracting makes this the downhill
                // direction, and the solved step can be added to p as it is.
                slope[j] -= g[j] * residual;
                for (int k = 0; k < 3; ++k) {
                    normal[j][k] += g[j] * g[k];
                }
            }
        }
        bool accepted = false;
        Parameters step{};
        // Lambda carries over between rounds. A failed solve or a step that doesn't help raises it
        // tenfold, which shortens the next step and turns it towards plain descent.
        while (lambda < 1e15) {
            std::array<std::array<double, 3>, 3> damped = normal;
            for (int j = 0; j < 3; ++j) {
                // Damping scales with each diagonal entry, so it suits parameters of unequal
                // influence. The tiny addend keeps the diagonal above 0 when a parameter has no
                // effect on any sample.
                damped[j][j] += lambda * (normal[j][j] + 1e-30);
            }
            if (solve3(damped, slope, step)) {
                const Parameters trial = {p[0] + step[0], p[1] + step[1], p[2] + step[2]};
                const double trialCost = cost(trial, samples);
                if (trialCost < current) {
                    p = trial;
                    current = trialCost;
                    // The floor matters over many successes: if lambda shrank to 0, multiplying by
                    // 10 could no longer raise it.
                    lambda = std::fmax(lambda / 10, 1e-12);
                    accepted = true;
                    break;
                }
            }
            lambda *= 10;
        }
        if (!accepted) {
            break; // no step lowers the sum any more
        }
        // The parameters are logarithms, so this limit means a relative change of about 1e-13 in
        // each of C, L and R.
        if (std::fmax(std::fabs(step[0]), std::fmax(std::fabs(step[1]), std::fabs(step[2]))) <
            1e-13) {
            break;
        }
    }
    return p;
}

// Every k-th sample, the first and last included.
std::vector<FitSample> evenSelection(const std::vector<FitSample>& samples, size_t count) {
    std::vector<FitSample> selection;
    // Needs count above 0 and no larger than the number of samples, or the stride is undefined or
    // 0 and the loop never ends. The caller selects only when there are more samples than count.
    // Integer division rounds down, so the selection can exceed count: 7000 samples with count
    // 3000 give stride 2 and 3501 points, the last one appended.
    const size_t stride = samples.size() / count;
    for (size_t i = 0; i < samples.size(); i += stride) {
        selection.push_back(samples[i]);
    }
    if (selection.size() < 2 || (samples.size() - 1) % stride != 0) {
        selection.push_back(samples.back());
    }
    return selection;
}

constexpr size_t minimaxSubsetLimit = 3000;

RlcFit refusal(std::string why) {
    RlcFit fit;
    fit.error = std::move(why);
    return fit;
}

std::string hertz(double frequency) {
    return significantNumberText(frequency, 6) + " Hz";
}

} // namespace

RlcFit fitSeriesRlc(std::span<const double> frequencies,
                    std::span<const std::complex<double>> impedances, std::optional<FitBand> band,
                    FitMethod method) {
    if (frequencies.size() != impedances.size()) {
        return refusal("the frequencies and impedances do not pair up");
    }
    // The negated form also refuses NaN limits, which would otherwise slip through as false
    // comparisons.
    if (band && !(band->lowHz > 0 && band->highHz > band->lowHz && std::isfinite(band->highHz))) {
        return refusal("the fit band F1,F2 needs 0 < F1 < F2");
    }
    std::vector<FitSample> samples;
    std::vector<size_t> used;
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        // Band limits are inclusive, and a NaN frequency is skipped along with those at or below
        // 0.
        if (!(f > 0) || (band && (f < band->lowHz || f > band->highHz))) {
            continue;
        }
        const double magnitude = std::abs(impedances[i]);
        // The logarithm below needs a finite magnitude above 0. One bad point inside the band
        // refuses the whole fit, while points outside the band are never examined.
        if (!(magnitude > 0) || !std::isfinite(magnitude)) {
            return refusal("at " + hertz(f) + " the impedance is " +
                           (magnitude == 0 ? "0" : "not finite") + ", which the fit cannot take");
        }
        samples.push_back(
            {2 * pi * f, std::log(magnitude), std::arg(impedances[i]), std::norm(impedances[i])});
        // Keeps used[k] as the input index of samples[k]; the two lists must grow together.
        used.push_back(i);
    }
    const std::string where =
        band ? "from " + hertz(band->lowHz) + " to " + hertz(band->highHz) : "in the data";
    if (samples.size() < fitMinimumPoints) {
        return refusal(std::to_string(samples.size()) + " frequency point" +
                       (samples.size() == 1 ? "" : "s") + " above 0 Hz " + where +
                       "; the fit needs at least " + std::to_string(fitMinimumPoints));
    }

    // Starting values. Capacitive and inductive points are those whose
    // reactance outweighs the real part (phase beyond -45 or +45 degrees).
    std::optional<size_t> capacitive, inductive;
    // Frequencies are compared rather than positions, so the input need not be sorted.
    size_t smallest = 0;
    for (size_t k = 0; k < used.size(); ++k) {
        const std::complex<double> z = impedances[used[k]];
        if (z.imag() < -std::fabs(z.real()) &&
            (!capacitive || samples[k].omega < samples[*capacitive].omega)) {
            capacitive = k; // the lowest such frequency
        }
        if (z.imag() > std::fabs(z.real()) &&
            (!inductive || samples[k].omega > samples[*inductive].omega)) {
            inductive = k; // the highest such frequency
        }
        if (samples[k].logMagnitude < samples[smallest].logMagnitude) {
            smallest = k;
        }
    }
    if (!capacitive) {
        return refusal("no capacitive region " + where +
                       " (no point where the reactance is negative and larger than the real "
                       "part), so the capacitance cannot be found; the band must reach lower "
                       "frequencies");
    }
    if (!inductive) {
        return refusal("no inductive region " + where +
                       " (no point where the reactance is positive and larger than the real "
                       "part), so the inductance cannot be found; the band must reach higher "
                       "frequencies");
    }
    const double omegaC = samples[*capacitive].omega, omegaL = samples[*inductive].omega;
    const double reactanceC = impedances[used[*capacitive]].imag();
    const double reactanceL = impedances[used[*inductive]].imag();
    // First estimates treat each point as a pure capacitor or inductor. The chosen reactance is
    // negative here, which makes C positive.
    double c = -1 / (omegaC * reactanceC);
    double l = reactanceL / omegaL;
    // Both points on X = w L - 1 / (w C): w X = L w^2 - 1/C, two equations.
    const double ya = omegaC * reactanceC, yb = omegaL * reactanceL;
    // Takes both elements into account at once. For 1 uF and 1 nH, X is -0.09 ohm at 1e7 rad/s and
    // 0.09 ohm at 1e8. The single-point estimates give 1.11 uF and 0.9 nH, while this gives 9.9e6
    // / 9.9e15 = 1 nH and then 1 / (1e5 + 9e5) = 1 uF.
    const double bothL = (yb - ya) / (omegaL * omegaL - omegaC * omegaC);
    const double bothInverseC = bothL * omegaC * omegaC - ya;
    // The simple estimates stay when the pair gives no usable answer, such as two points at the
    // same frequency, where the division is by 0.
    if (bothL > 0 && bothInverseC > 0 && std::isfinite(bothL) && std::isfinite(bothInverseC)) {
        l = bothL;
        c = 1 / bothInverseC;
    }
    const std::complex<double> atMinimum = impedances[used[smallest]];
    // Measured data can have a real part of 0 or below, which has no logarithm. The magnitude was
    // checked to be above 0 when the samples were gathered.
    const double r = atMinimum.real() > 0 ? atMinimum.real() : std::abs(atMinimum);

    // Fitting logarithms keeps C, L and R positive without constraints and puts their very
    // different sizes on a similar scale. The order C, L, R must match the exponentials below.
    const Parameters started = {std::log(c), std::log(l), std::log(r)};
    Parameters fitted{};
    MinimaxRlc minimax;
    if (method == FitMethod::LeastSquares) {
        fitted = refine(started, samples);
    } else {
        // The least-squares fit starts the minimax fit; a long file's is worked
        // out on an even selection of its points, which is start enough.
        fitted = refine(started, samples.size() <= minimaxSubsetLimit
                                     ? samples
                                     : evenSelection(samples, minimaxSubsetLimit));
        // Runs on all samples even when the start came from a selection. Both limits go from dB to
        // nepers: 0.01 dB is about 0.00115 and 3 dB about 0.345.
        minimax = minimaxRlc(samples, fitted, tieMarginDb * std::log(10.0) / 20,
                             poorFitDeviationDb * std::log(10.0) / 20);
        if (!minimax.converged) {
            return refusal("the fit did not converge " + where);
        }
        fitted = minimax.parameters;
    }

    RlcFit fit;
    fit.capacitance = std::exp(fitted[0]);
    fit.inductance = std::exp(fitted[1]);
    fit.resistance = std::exp(fitted[2]);
    // The exponential can underflow to 0 or overflow to infinity when a logarithm has run away;
    // either counts as no fit.
    if (!(fit.capacitance > 0 && fit.inductance > 0 && fit.resistance > 0) ||
        !std::isfinite(fit.capacitance) || !std::isfinite(fit.inductance) ||
        !std::isfinite(fit.resistance)) {
        return refusal("the fit did not converge " + where);
    }
    fit.resonantFrequency = 1 / (2 * pi * std::sqrt(fit.inductance * fit.capacitance));
    fit.pointCount = samples.size();
    // Opposite extremes, so the first used frequency replaces both. The result is the span of
    // points actually used, which may be narrower than the requested band.
    fit.bandLowHz = INFINITY;
    fit.bandHighHz = 0;
    for (size_t i : used) {
        fit.bandLowHz = std::fmin(fit.bandLowHz, frequencies[i]);
        fit.bandHighHz = std::fmax(fit.bandHighHz, frequencies[i]);
    }
    fit.method = method;
    if (method == FitMethod::Minimax) {
        fit.largestDeviationDb = minimax.deviationNepers * 20 / std::log(10.0);
        // The worst point indexes the samples, so it goes through used to reach the input
        // frequency.
        fit.largestDeviationFrequency = frequencies[used[minimax.worstPoint]];
        fit.leastDeviationDb = minimax.optimumNepers * 20 / std::log(10.0);
        // Judged on the least deviation, not on that of the R-L-C chosen for its phase. The
        // ceiling passed to minimaxRlc keeps the two consistent: with a least of 2.995 dB the
        // margin alone would allow 3.005 dB, but the choice stays at or below 3 dB.
        if (fit.leastDeviationDb > poorFitDeviationDb) {
            fit.poorFit = true;
            fit.warning = "warning: no single series R-L-C describes this part within " +
                          fixedNumberText(poorFitDeviationDb, 0) +
                          " dB here: the best differs from the data by up to " +
                          fixedNumberText(fit.largestDeviationDb, 2) + " dB (at " +
                          significantNumberText(fit.largestDeviationFrequency / 1e6, 6) +
                          " MHz), for example through DC bias, skin effect or further "
                          "resonances; the maker's own model describes it better";
        }
        return fit;
    }
    // Starts below any deviation, so the first sample sets the frequency even when the fit is
    // exact. On equal deviations the earlier sample is kept.
    double largest = -1;
    for (size_t k = 0; k < samples.size(); ++k) {
        const double deviation = std::fabs(logModelMagnitude(fitted, samples[k].omega, nullptr) -
                                           samples[k].logMagnitude);
        if (deviation > largest) {
            largest = deviation;
            fit.largestDeviationFrequency = frequencies[used[k]];
        }
    }
    fit.largestDeviationDb = largest * 20 / std::log(10.0);
    fit.leastDeviationDb = fit.largestDeviationDb;
    if (fit.largestDeviationDb > poorFitDeviationDb) {
        fit.poorFit = true;
        fit.warning = "warning: the R-L-C model differs from the data by up to " +
                      fixedNumberText(fit.largestDeviationDb, 2) + " dB (at " +
                      significantNumberText(fit.largestDeviationFrequency / 1e6, 6) +
                      " MHz); one series R-L-C does not describe this part well, for example "
                      "with strong DC-bias or skin effects";
    }
    return fit;
}

// Expects a successful fit: the error, the method and the warning aren't looked at, so a caller
// has to show those separately.
std::string fitSummary(const RlcFit& fit) {
    return "C = " + significantNumberText(fit.capacitance * 1e6, 6) +
           " uF, ESL = " + significantNumberText(fit.inductance * 1e9, 6) +
           " nH, ESR = " + significantNumberText(fit.resistance, 6) + " ohm, self-resonance " +
           significantNumberText(fit.resonantFrequency / 1e6, 6) + " MHz, largest deviation " +
           fixedNumberText(fit.largestDeviationDb, 2) + " dB over " +
           std::to_string(fit.pointCount) + " points from " +
           significantNumberText(fit.bandLowHz, 6) + " to " +
           significantNumberText(fit.bandHighHz, 6) + " Hz";
}

} // namespace bypass
