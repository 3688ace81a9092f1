/*
 * Checks the chain that turns integer keys into a tolerance factor: drawBits hashes three integers
 * and a parameter, unitFromBits maps the hash to a number from 0 up to but not including 1, and
 * toleranceFactor spreads that number around 1. The hash step and the inverse normal are first
 * tested alone against reference values, then the whole chain by its statistics. The keys are
 * fixed, so a statistical test draws the same numbers on each run.
 */
#include "engine/tolerance/tolerance_draw.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

// The standard normal distribution function from the library's erfc.
double normalBelow(double x) {
    // erfc keeps its relative accuracy far down the lower tail, where 0.5 * (1 + erf) would
    // cancel; the test goes down to p = 1e-9.
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

TEST(ToleranceDraw, SplitMixMatchesItsPublishedSequence) {
    // SplitMix64 seeded with 0 gives 0xE220A8397B1DCDAF first, then
    // 0x6E789E6AA1B965F4 (the state advanced once more by the golden gamma).
    EXPECT_EQ(splitMix64(0), 0xE220A8397B1DCDAFULL);
    EXPECT_EQ(splitMix64(0x9E3779B97F4A7C15ULL), 0x6E789E6AA1B965F4ULL);
}

TEST(ToleranceDraw, InverseNormalIsTheInverseOfTheDistributionFunction) {
    for (double p :
         {1e-9, 1e-5, 0.00135, 0.01, 0.02425, 0.1, 0.3, 0.5, 0.7, 0.97575, 0.999, 1 - 1e-7}) {
        const double x = inverseStandardNormal(p);
        // A relative error of 1.2e-9 in x moves P(Z <= x) by that times x phi(x).
        const double density = std::exp(-x * x / 2) / std::sqrt(2 * M_PI);
        // At p = 0.5, x is 0 and the first term vanishes, so the absolute 4e-15 is what leaves
        // room for rounding.
        EXPECT_NEAR(normalBelow(x), p, 1.2e-9 * std::abs(x) * density + 4e-15) << p;
    }
    EXPECT_EQ(inverseStandardNormal(0.5), 0.0);
}

TEST(ToleranceDraw, UniformFactorsFillTheToleranceEvenly) {
    EXPECT_EQ(toleranceFactor(0.0, 0.1, ToleranceDistribution::Uniform), 0.9);
    EXPECT_EQ(toleranceFactor(0.5, 0.1, ToleranceDistribution::Uniform), 1.0);
    EXPECT_EQ(toleranceFactor(0.3, 0.0, ToleranceDistribution::Normal), 1.0);
    int tenths[10] = {};
    constexpr int draws = 100000;
    for (int k = 0; k < draws; ++k) {
        const double u = unitFromBits(
            drawBits(7, static_cast<std::uint64_t>(k), 1ULL << 32, ToleranceParameter::Esr));
        ASSERT_GE(u, 0.0);
        // Keeps the index below in range: u = 1 would give tenths[10], one past the end.
        ASSERT_LT(u, 1.0);
        const double factor = toleranceFactor(u, 0.2, ToleranceDistribution::Uniform);
        ASSERT_GE(factor, 0.8);
        ASSERT_LT(factor, 1.2);
        ++tenths[static_cast<int>(u * 10)];
    }
    // Each tenth holds 10,000 +- 300 (about 3 standard deviations).
    for (int count : tenths) {
        EXPECT_NEAR(count, draws / 10, 300);
    }
}

TEST(ToleranceDraw, NormalFactorsHaveSigmaAThirdOfTheToleranceAndStayWithinIt) {
    // The normal truncated at +-3 sigma keeps the variance
    // 1 - 6 phi(3) / (Phi(3) - Phi(-3)) of the untruncated one.
    const double phi3 = std::exp(-4.5) / std::sqrt(2 * M_PI);
    const double kept = normalBelow(3) - normalBelow(-3);
    // Here phi(3) is about 0.00443 and kept 0.9973, so the root is about 0.9866 and the expected
    // sigma 0.0329 instead of 0.0333.
    const double expectedSigma = 0.1 / 3 * std::sqrt(1 - 6 * phi3 / kept);
    constexpr int draws = 200000;
    double sum = 0, squares = 0;
    for (int k = 0; k < draws; ++k) {
        const double u = unitFromBits(drawBits(3, static_cast<std::uint64_t>(k), 5ULL << 32,
                                               ToleranceParameter::Capacitance));
        const double factor = toleranceFactor(u, 0.1, ToleranceDistribution::Normal);
        ASSERT_GE(factor, 0.9);
        ASSERT_LE(factor, 1.1);
        sum += factor - 1;
        squares += (factor - 1) * (factor - 1);
    }
    const double mean = sum / draws;
    const double sigma = std::sqrt(squares / draws - mean * mean);
    EXPECT_NEAR(mean, 0, 4 * expectedSigma / std::sqrt(draws));
    // The 1% band is narrow enough to notice a missing truncation, whose sigma of 0.0333 lies
    // about 1.4% too high.
    EXPECT_NEAR(sigma, expectedSigma, 0.01 * expectedSigma);
}

TEST(ToleranceDraw, EveryKeyOfADrawChangesIt) {
    const std::uint64_t base = drawBits(1, 2, 3, ToleranceParameter::Esl);
    EXPECT_NE(base, drawBits(2, 2, 3, ToleranceParameter::Esl));
    EXPECT_NE(base, drawBits(1, 3, 3, ToleranceParameter::Esl));
    EXPECT_NE(base, drawBits(1, 2, 4, ToleranceParameter::Esl));
    EXPECT_NE(base, drawBits(1, 2, 3, ToleranceParameter::Mounting));
    // Equal keys repeat the draw after other calls, so no state may carry over between calls.
    EXPECT_EQ(base, drawBits(1, 2, 3, ToleranceParameter::Esl));
}

} // namespace
} // namespace bypass
