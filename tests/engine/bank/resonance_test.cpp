/*
 * Holds the two ways of computing a resonant frequency to their formulas: one takes farads and
 * henries, the other the uF and nH of a list. Exact comparisons pin the order of operations, and a
 * near one ties the two together.
 */
#include "engine/bank/resonance.h"

#include "engine/bank/capacitor_bank.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

TEST(Resonance, FaradFormIsOneOverTwoPiRootLC) {
    // 0.1 uF with 10 nH: 5.0329212 MHz (1 / (2 pi sqrt(1e-15))).
    EXPECT_NEAR(resonantFrequencyOf(0.1e-6, 10e-9) / 1e6, 5.0329212, 5e-7);
    const double c = 4.7e-7, l = 6.3e-10;
    EXPECT_EQ(resonantFrequencyOf(c, l), 1 / (2 * pi * std::sqrt(c * l)));
}

TEST(Resonance, ListFormKeepsTheUnitsOutOfTheRoot) {
    // 0.1 uF with 1.5 nH: 12.994947 MHz, worked as 10^8 / (2 pi sqrt(10 C L)).
    EXPECT_NEAR(resonantFrequencyOfListValues(0.1, 1.5) / 1e6, 12.994947, 5e-7);
    for (const auto& [c, l] : {std::pair{0.1, 1.5}, {10.0, 2.5}, {0.001, 0.8}, {0.47, 0.6}}) {
        // uF times nH is 1e-15 in SI units, whose root is 1e-8 sqrt(10); the 1e8 on top comes from
        // there.
        EXPECT_EQ(resonantFrequencyOfListValues(c, l), 1e8 / (2 * pi * std::sqrt(10 * c * l)))
            << c << " " << l;
        EXPECT_NEAR(resonantFrequencyOfListValues(c, l), resonantFrequencyOf(c * 1e-6, l * 1e-9),
                    resonantFrequencyOf(c * 1e-6, l * 1e-9) * 1e-15);
    }
}

} // namespace
} // namespace bypass
