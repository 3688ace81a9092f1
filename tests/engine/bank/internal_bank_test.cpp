/*
 * Checks the built-in bank, whose N values fall evenly on a log scale from 0.1 uF with 10 nH to a
 * hundredth of both. buildInternalBank() fills the bank from slot 1, internalTotalCapacitance()
 * takes the filled bank and totalCapacitanceText() turns the sum into text, so the tests call them
 * in that order. Exact comparisons stand next to near ones because the order of the
 * multiplications can decide the last bit. The last test goes through updateTotalCapacitance(),
 * whose RunState keeps the number of values between calls.
 */
#include "engine/bank/internal_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bypass {
namespace {

// The total of N values written out value by value, for comparison.
std::string formatTotal(int n, double m) {
    // n must be at least 2, since n - 1 divides the exponent. For n = 3 the terms are 0.1, 0.01
    // and 0.001 uF, and with m = 1 the text is .111.
    double total = 0;
    for (int i = 1; i <= n; ++i) {
        total = total + m * (1e-6 * (0.1 * std::pow(0.01, (i - 1) / (n - 1.0))));
    }
    return totalCapacitanceText(total);
}

TEST(InternalBank, ThreeValuesSpanTwoDecades) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 3, 1, 0.01);
    const double capacitance[] = {0.1e-6, 0.01e-6, 0.001e-6};
    const double inductance[] = {10e-9, 1e-9, 0.1e-9};
    const double resonanceMHz[] = {5.0329212, 50.329212, 503.29212};
    // Capacitance and inductance shrink by the same factor, 0.01^(1/2) = 0.1 for the second of
    // three, so the resonance rises by its inverse: 5.03, 50.3, 503 MHz.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_NEAR(bank->capacitance[i], capacitance[i - 1], capacitance[i - 1] * 1e-12) << i;
        EXPECT_NEAR(bank->inductance[i], inductance[i - 1], inductance[i - 1] * 1e-12) << i;
        EXPECT_NEAR(bank->resonantFrequency[i] / 1e6, resonanceMHz[i - 1], 5e-6) << i;
        EXPECT_EQ(bank->resistance[i], 0.01);
        EXPECT_EQ(bank->count[i], 1);
    }
    // Value 1 is exactly 0.1 uF with 10 nH, as the formulas give it.
    EXPECT_EQ(bank->capacitance[1], 1e-6 * 0.1);
    EXPECT_EQ(bank->inductance[1], 1e-9 * 10.0);
    EXPECT_EQ(totalCapacitanceText(internalTotalCapacitance(*bank, 3, 1)), ".111");
    EXPECT_EQ(totalCapacitanceText(internalTotalCapacitance(*bank, 3, 4)), ".444");
}

TEST(InternalBank, ValuesFollowTheFormulasBitForBit) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 10, 2, 0.05);
    // Value 2 of ten: t = 1/9, k = 0.01^t.
    const double k = std::pow(0.01, 1.0 / 9.0);
    EXPECT_EQ(bank->capacitance[2], 1e-6 * (0.1 * k));
    EXPECT_EQ(bank->inductance[2], 1e-9 * (10 * k));
    EXPECT_NEAR(bank->capacitance[2], 0.0599484e-6, 1e-13);
    EXPECT_NEAR(bank->inductance[2], 5.99484e-9, 1e-14);
    EXPECT_NEAR(bank->resonantFrequency[2] / 1e6, 8.395, 0.0005);
    EXPECT_NEAR(bank->capacitance[10], 0.001e-6, 1e-20);
}

TEST(InternalBank, FractionalCountCoversTheWholeValuesBelowIt) {
    auto bank = std::make_unique<CapacitorBank>();
    bank->capacitance[3] = 42; // beyond N: must stay untouched
    buildInternalBank(*bank, 2.5, 1, 0.01);
    EXPECT_EQ(bank->capacitance[1], 1e-6 * 0.1);
    // The exponent divides by N - 1 with its fraction: 1 / 1.5 gives 0.01^0.667 = 0.0464, so value
    // 2 is 0.00464 uF and the range stops short of 0.001 uF.
    EXPECT_NEAR(bank->capacitance[2], 0.0046416e-6, 1e-13);
    EXPECT_EQ(bank->capacitance[3], 42);
    EXPECT_EQ(totalCapacitanceText(internalTotalCapacitance(*bank, 2.5, 1)), ".1046");
}

TEST(InternalBank, FiveHundredValuesFillEverySlotAndNoMore) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 500, 1, 0.01);
    EXPECT_NEAR(bank->capacitance[500], 0.001e-6, 1e-20);
    EXPECT_NEAR(bank->capacitance[1] / bank->capacitance[2], std::pow(100.0, 1.0 / 499), 1e-12);
    // A larger request never reaches past the bank's 500 slots.
    buildInternalBank(*bank, 1e9, 1, 0.01);
    EXPECT_EQ(lastBankSlot(1e9), bankSlots);
}

TEST(InternalBank, NoValuesForZeroOrNegativeCount) {
    auto bank = std::make_unique<CapacitorBank>();
    // A count whose whole part is below 1 leaves slot 1 at zero, and a total of zero is shown as a
    // lone point.
    for (double n : {0.0, -3.0, 0.5}) {
        buildInternalBank(*bank, n, 1, 0.01);
        EXPECT_EQ(bank->capacitance[1], 0) << n;
        EXPECT_EQ(totalCapacitanceText(internalTotalCapacitance(*bank, n, 1)), ".") << n;
    }
}

TEST(TotalCapacitanceRule, ShowsTheTotalWhileTyping) {
    auto state = std::make_unique<RunState>();
    // "1" then "12" typed into the number of values: nothing is recomputed for 1.
    EXPECT_EQ(updateTotalCapacitance(*state, 1, 1), std::nullopt);
    // With one value the formula's exponent is 0 / 0. No text comes back, yet the state takes the
    // new count.
    EXPECT_EQ(state->valueCount, 1);
    EXPECT_EQ(updateTotalCapacitance(*state, 12, 1), formatTotal(12, 1));
    EXPECT_EQ(updateTotalCapacitance(*state, 2, 1), ".101");
    EXPECT_EQ(updateTotalCapacitance(*state, 3, 10), "1.11");
    EXPECT_EQ(updateTotalCapacitance(*state, 2.5, 1), ".1046");
    EXPECT_EQ(updateTotalCapacitance(*state, 3, 0), ".");
    EXPECT_EQ(updateTotalCapacitance(*state, 0, 1), ".");
    EXPECT_EQ(state->valueCount, 0);
}

} // namespace
} // namespace bypass
