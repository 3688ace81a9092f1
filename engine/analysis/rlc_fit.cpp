#include "engine/analysis/rlc_fit.h"

#include "engine/bank/capacitor_bank.h"
#include "engine/numbers/number_text.h"

#include <array>
#include <cmath>
#include <vector>

namespace bypass {

namespace {

struct Sample {
    double omega;        // rad/s
    double logMagnitude; // ln |Z|
};

// Parameters of the least squares: ln C, ln L, ln R.
using Parameters = std::array<double, 3>;

double logModelMagnitude(const Parameters& p, double omega, std::array<double, 3>* gradient) {
    const double c = std::exp(p[0]), l = std::exp(p[1]), r = std::exp(p[2]);
    const double inductive = omega * l, capacitive = 1 / (omega * c);
    const double x = inductive - capacitive;
    const double square = r * r + x * x;
    if (gradient) {
        (*gradient)[0] = x * capacitive / square;
        (*gradient)[1] = x * inductive / square;
        (*gradient)[2] = r * r / square;
    }
    return 0.5 * std::log(square);
}

double cost(const Parameters& p, const std::vector<Sample>& samples) {
    double sum = 0;
    for (const Sample& s : samples) {
        const double residual = logModelMagnitude(p, s.omega, nullptr) - s.logMagnitude;
        sum += residual * residual;
    }
    return std::isfinite(sum) ? sum : INFINITY;
}

// Solves the 3 x 3 system a x = b by elimination with partial pivoting.
bool solve(std::array<std::array<double, 3>, 3> a, std::array<double, 3> b,
           std::array<double, 3>& x) {
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 3; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        if (!(std::fabs(a[pivot][col]) > 0)) {
            return false;
        }
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < 3; ++row) {
            const double factor = a[row][col] / a[col][col];
            for (int k = col; k < 3; ++k) {
                a[row][k] -= factor * a[col][k];
            }
            b[row] -= factor * b[col];
        }
    }
    for (int row = 2; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < 3; ++k) {
            sum -= a[row][k] * x[k];
        }
        x[row] = sum / a[row][row];
    }
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

Parameters refine(Parameters p, const std::vector<Sample>& samples) {
    double current = cost(p, samples);
    double lambda = 1e-3;
    for (int iteration = 0; iteration < 500; ++iteration) {
        std::array<std::array<double, 3>, 3> normal{};
        std::array<double, 3> slope{};
        for (const Sample& s : samples) {
            std::array<double, 3> g{};
            const double residual = logModelMagnitude(p, s.omega, &g) - s.logMagnitude;
            for (int j = 0; j < 3; ++j) {
                slope[j] -= g[j] * residual;
                for (int k = 0; k < 3; ++k) {
                    normal[j][k] += g[j] * g[k];
                }
            }
        }
        bool accepted = false;
        Parameters step{};
        while (lambda < 1e15) {
            std::array<std::array<double, 3>, 3> damped = normal;
            for (int j = 0; j < 3; ++j) {
                damped[j][j] += lambda * (normal[j][j] + 1e-30);
            }
            if (solve(damped, slope, step)) {
                const Parameters trial = {p[0] + step[0], p[1] + step[1], p[2] + step[2]};
                const double trialCost = cost(trial, samples);
                if (trialCost < current) {
                    p = trial;
                    current = trialCost;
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
        if (std::fmax(std::fabs(step[0]), std::fmax(std::fabs(step[1]), std::fabs(step[2]))) <
            1e-13) {
            break;
        }
    }
    return p;
}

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
                    std::span<const std::complex<double>> impedances, std::optional<FitBand> band) {
    if (frequencies.size() != impedances.size()) {
        return refusal("the frequencies and impedances do not pair up");
    }
    if (band && !(band->lowHz > 0 && band->highHz > band->lowHz && std::isfinite(band->highHz))) {
        return refusal("the fit band F1,F2 needs 0 < F1 < F2");
    }
    std::vector<Sample> samples;
    std::vector<size_t> used;
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const double f = frequencies[i];
        if (!(f > 0) || (band && (f < band->lowHz || f > band->highHz))) {
            continue;
        }
        const double magnitude = std::abs(impedances[i]);
        if (!(magnitude > 0) || !std::isfinite(magnitude)) {
            return refusal("at " + hertz(f) + " the impedance is " +
                           (magnitude == 0 ? "0" : "not finite") + ", which the fit cannot take");
        }
        samples.push_back({2 * pi * f, std::log(magnitude)});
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
    double c = -1 / (omegaC * reactanceC);
    double l = reactanceL / omegaL;
    // Both points on X = w L - 1 / (w C): w X = L w^2 - 1/C, two equations.
    const double ya = omegaC * reactanceC, yb = omegaL * reactanceL;
    const double bothL = (yb - ya) / (omegaL * omegaL - omegaC * omegaC);
    const double bothInverseC = bothL * omegaC * omegaC - ya;
    if (bothL > 0 && bothInverseC > 0 && std::isfinite(bothL) && std::isfinite(bothInverseC)) {
        l = bothL;
        c = 1 / bothInverseC;
    }
    const std::complex<double> atMinimum = impedances[used[smallest]];
    const double r = atMinimum.real() > 0 ? atMinimum.real() : std::abs(atMinimum);

    const Parameters fitted = refine({std::log(c), std::log(l), std::log(r)}, samples);

    RlcFit fit;
    fit.capacitance = std::exp(fitted[0]);
    fit.inductance = std::exp(fitted[1]);
    fit.resistance = std::exp(fitted[2]);
    if (!(fit.capacitance > 0 && fit.inductance > 0 && fit.resistance > 0) ||
        !std::isfinite(fit.capacitance) || !std::isfinite(fit.inductance) ||
        !std::isfinite(fit.resistance)) {
        return refusal("the fit did not converge " + where);
    }
    fit.resonantFrequency = 1 / (2 * pi * std::sqrt(fit.inductance * fit.capacitance));
    fit.pointCount = samples.size();
    fit.bandLowHz = INFINITY;
    fit.bandHighHz = 0;
    for (size_t i : used) {
        fit.bandLowHz = std::fmin(fit.bandLowHz, frequencies[i]);
        fit.bandHighHz = std::fmax(fit.bandHighHz, frequencies[i]);
    }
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
