#include "engine/transient/ramp_step.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace bypass {

namespace {

using Complex = std::complex<double>;

// e^x - 1 without cancellation for small x.
Complex expMinusOne(Complex x) {
    const double a = x.real();
    const double b = x.imag();
    const double halfSine = std::sin(b / 2);
    return {std::expm1(a) * std::cos(b) - 2 * halfSine * halfSine, std::exp(a) * std::sin(b)};
}

// phi1(x) = (e^x - 1) / x and phi2(x) = (e^x - 1 - x) / x^2, by their series
// near 0 and directly elsewhere.
void phiFunctions(Complex x, Complex& phi1, Complex& phi2) {
    if (std::abs(x) < 1) {
        // phi1 = sum x^k / (k + 1)!, phi2 = sum x^k / (k + 2)!
        Complex term1(1, 0); // x^k / (k + 1)!
        phi1 = 0;
        phi2 = 0;
        for (int k = 0; k < 22; ++k) {
            phi1 += term1;
            const Complex term2 = term1 / static_cast<double>(k + 2);
            phi2 += term2;
            term1 = term1 * x / static_cast<double>(k + 2);
        }
        return;
    }
    const Complex em1 = expMinusOne(x);
    phi1 = em1 / x;
    phi2 = (em1 - x) / (x * x);
}

constexpr double fadeFraction = 1e-17;

} // namespace

RampStep rampStep(const LoadPoles& poles, double riseSeconds) {
    RampStep step;
    step.riseSeconds = riseSeconds;
    step.inductanceHenries = poles.seriesInductanceHenries;
    step.directOhms = poles.directOhms;
    const size_t count = poles.poles.size();
    std::vector<Complex> coefficients;
    double finalOhms = poles.directOhms;
    double largest = 0;
    // One term per conjugate pair: twice the upper one's, of which the real
    // part is taken.
    std::vector<size_t> kept;
    for (size_t i = 0; i < count; ++i) {
        if (poles.poles[i].imag() >= 0) {
            kept.push_back(i);
        }
    }
    std::vector<Complex> keptPoles, keptResidues;
    for (size_t i : kept) {
        keptPoles.push_back(poles.poles[i]);
        keptResidues.push_back(poles.poles[i].imag() > 0 ? 2.0 * poles.residues[i]
                                                         : poles.residues[i]);
    }
    const size_t terms = kept.size();
    coefficients.resize(terms);
    for (size_t i = 0; i < terms; ++i) {
        const Complex p = keptPoles[i];
        const Complex r = keptResidues[i];
        Complex phi1, phi2;
        phiFunctions(p * riseSeconds, phi1, phi2);
        coefficients[i] = r / p * phi1;
        finalOhms -= (r / p).real();
        largest = std::max(largest, std::abs(coefficients[i]));
    }
    step.finalOhms = finalOhms;
    const double scale = std::abs(finalOhms) > 0 ? std::abs(finalOhms) : largest;
    std::vector<double> fade(terms);
    for (size_t i = 0; i < terms; ++i) {
        const double size = std::abs(coefficients[i]);
        const double decay = -keptPoles[i].real();
        if (!(decay > 0)) {
            fade[i] = std::numeric_limits<double>::infinity();
        } else if (size <= fadeFraction * scale) {
            fade[i] = riseSeconds;
        } else {
            fade[i] = riseSeconds + std::log(size / (fadeFraction * scale)) / decay;
        }
    }
    std::vector<size_t> order(terms);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t x, size_t y) { return fade[x] > fade[y]; });
    for (size_t i : order) {
        step.poles.push_back(keptPoles[i]);
        step.residues.push_back(keptResidues[i]);
        step.settleCoefficients.push_back(coefficients[i]);
        step.fadeSeconds.push_back(fade[i]);
    }
    return step;
}

RampStepValue rampStepAt(const RampStep& step, double t, bool fromLeft) {
    RampStepValue result;
    const double rise = step.riseSeconds;
    if (t < 0 || (t == 0 && fromLeft)) {
        return result;
    }
    if (t < rise || (t == rise && fromLeft && rise > 0)) {
        Complex value(0, 0), slope(0, 0);
        for (size_t i = 0; i < step.poles.size(); ++i) {
            Complex phi1, phi2;
            phiFunctions(step.poles[i] * t, phi1, phi2);
            value += step.residues[i] * phi2;
            slope += step.residues[i] * phi1;
        }
        result.value = (step.inductanceHenries + step.directOhms * t + value.real() * t * t) / rise;
        result.slope = (step.directOhms + slope.real() * t) / rise;
        return result;
    }
    // Only the terms that have not faded: a prefix, as they are sorted.
    const auto active = static_cast<size_t>(
        std::upper_bound(step.fadeSeconds.begin(), step.fadeSeconds.end(), t,
                         [](double time, double fade) { return time >= fade; }) -
        step.fadeSeconds.begin());
    Complex value(0, 0), slope(0, 0);
    const double elapsed = t - rise;
    for (size_t i = 0; i < active; ++i) {
        const Complex term = step.settleCoefficients[i] * std::exp(step.poles[i] * elapsed);
        value += term;
        slope += term * step.poles[i];
    }
    result.value = step.finalOhms + value.real();
    result.slope = slope.real();
    return result;
}

double settleEnvelope(const RampStep& step, double t) {
    double sum = 0;
    const double elapsed = t - step.riseSeconds;
    for (size_t i = 0; i < step.poles.size(); ++i) {
        sum += std::abs(step.settleCoefficients[i]) * std::exp(step.poles[i].real() * elapsed);
    }
    return sum;
}

double slopeTailBound(const RampStep& step, double t) {
    double sum = 0;
    const double elapsed = t - step.riseSeconds;
    for (size_t i = 0; i < step.poles.size(); ++i) {
        const double decay = -step.poles[i].real();
        sum += std::abs(step.settleCoefficients[i] * step.poles[i]) * std::exp(-decay * elapsed) /
               decay;
    }
    return sum;
}

bool settles(const RampStep& step) {
    return std::all_of(step.poles.begin(), step.poles.end(),
                       [](Complex p) { return p.real() < 0; });
}

} // namespace bypass
