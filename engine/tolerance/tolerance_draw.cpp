/*
 * Turns a seed and the identity of one part's parameter into the factor its nominal value is
 * multiplied by. The steps chain: drawBits hashes the identity, unitFromBits makes a fraction of
 * the bits, and toleranceFactor spreads that fraction over the tolerance, using
 * inverseStandardNormal for the normal distribution. No function keeps state, so equal arguments
 * give equal results in any order of calls.
 */
#include "engine/tolerance/tolerance_draw.h"

#include <algorithm>
#include <cmath>

namespace bypass {

const char* toleranceParameterName(ToleranceParameter parameter) {
    switch (parameter) {
    case ToleranceParameter::Capacitance:
        return "capacitance";
    case ToleranceParameter::Esl:
        return "ESL";
    case ToleranceParameter::Esr:
        return "ESR";
    case ToleranceParameter::Mounting:
        return "mounting inductance";
    }
    return "";
}

std::uint64_t splitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Mixing after each XOR makes the place of a number matter: XORed together directly, board 1 with
// capacitor 2 would equal board 2 with capacitor 1.
std::uint64_t drawBits(std::uint64_t seed, std::uint64_t board, std::uint64_t capacitor,
                       ToleranceParameter parameter) {
    std::uint64_t h = splitMix64(seed);
    h = splitMix64(h ^ board);
    h = splitMix64(h ^ capacitor);
    return splitMix64(h ^ static_cast<std::uint64_t>(parameter));
}

// Dropping 11 bits leaves 53, which a double holds exactly; converting all 64 could round up to 1.
double unitFromBits(std::uint64_t bits) {
    return static_cast<double>(bits >> 11) * 0x1.0p-53;
}

double inverseStandardNormal(double p) {
    static constexpr double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,
                                   -2.759285104469687e+02, 1.383577518672690e+02,
                                   -3.066479806614716e+01, 2.506628277459239e+00};
    static constexpr double b[] = {-5.447609879822406e+01, 1.615858368580409e+02,
                                   -1.556989798598866e+02, 6.680131188771972e+01,
                                   -1.328068155288572e+01};
    static constexpr double c[] = {-7.784894002430293e-03, -3.223964580411365e-01,
                                   -2.400758277161838e+00, -2.549732539343734e+00,
                                   4.374664141464968e+00,  2.938163982698783e+00};
    static constexpr double d[] = {7.784695709041462e-03, 3.224671290700398e-01,
                                   2.445134137142996e+00, 3.754408661907416e+00};
    constexpr double lowTail = 0.02425;
    const auto tail = [&](double q) {
        return (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5]) /
               ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    };
    if (p < lowTail) {
        return tail(std::sqrt(-2 * std::log(p)));
    }
    // The upper tail mirrors the lower one, so the same formula serves with its sign turned.
    if (p > 1 - lowTail) {
        return -tail(std::sqrt(-2 * std::log(1 - p)));
    }
    const double q = p - 0.5;
    const double r = q * q;
    return (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q /
           (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
}

double toleranceFactor(double u, double tolerance, ToleranceDistribution distribution) {
    if (tolerance == 0) {
        return 1;
    }
    if (distribution == ToleranceDistribution::Uniform) {
        // u = 0.75 with a tolerance of 0.1 gives 1 + 0.1 x 0.5 = 1.05.
        return 1 + tolerance * (2 * u - 1);
    }
    // P(Z <= -3) and P(Z <= 3): u spread over the normal's middle between them.
    constexpr double belowMinusThree = 1.3498980316300946e-3;
    constexpr double belowThree = 1 - belowMinusThree;
    const double p = belowMinusThree + u * (belowThree - belowMinusThree);
    // p stays clear of 0 and 1, so the logarithms are finite. The clamp takes off the
    // approximation's small error at the ends, which could otherwise carry a value past its
    // tolerance.
    const double z = std::clamp(inverseStandardNormal(p), -3.0, 3.0);
    return 1 + tolerance * (z / 3);
}

} // namespace bypass
