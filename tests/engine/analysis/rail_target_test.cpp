/*
 * Checks the target impedance worked out from a rail's voltage, ripple and current step, the two
 * texts made from it, and the parser that takes a text only when the whole of it is one number.
 * Table rows feed the parameterised tests, which read their row through GetParam. The field text
 * is also read back through readLeadingNumber, so writer and reader are held against each other.
 */
#include "engine/analysis/rail_target.h"
#include "engine/numbers/leading_number.h"
#include "engine/numbers/number_text.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

// percent is a percentage, not a fraction: 1.8 V x 0.03 / 5 A = 0.0108 ohm.
struct RailCase {
    double volts, percent, amps;
    double ohms; // V x (percent / 100) / I, worked out by hand
};

class RailTargetValues : public testing::TestWithParam<RailCase> {};

TEST_P(RailTargetValues, IsVoltageTimesRippleOverCurrentStep) {
    const RailCase& c = GetParam();
    const RailTargetResult result = targetFromRail(c.volts, c.percent, c.amps);
    ASSERT_EQ(result.error, "");
    // The table's decimals and the computed value may round differently in the last bits, so the
    // allowance is relative, a few units in the last place of a double.
    EXPECT_NEAR(result.target.impedanceOhms, c.ohms, 1e-15 * c.ohms);
    // In this order of operations, to the bit.
    EXPECT_EQ(result.target.impedanceOhms, c.volts * (c.percent / 100) / c.amps);
}

INSTANTIATE_TEST_SUITE_P(Table, RailTargetValues,
                         testing::Values(RailCase{1.8, 3, 5, 0.0108}, // 54 mV / 5 A
                                         RailCase{12, 5, 2, 0.3},     // 600 mV / 2 A
                                         RailCase{0.9, 2.5, 100, 0.000225},
                                         RailCase{1000, 100, 0.001, 1e6}, // the limits
                                         RailCase{3.3, 10, 10000, 3.3e-5}));

TEST(RailTarget, FormulaShowsTheValues) {
    const RailTarget target = targetFromRail(1.8, 3, 5).target;
    EXPECT_EQ(railTargetFormula(target), "Z = V x ripple / I = 1.8 V x 3 % / 5 A = 0.0108 ohm");
}

TEST(RailTarget, FieldTextIsReadBackByTheFieldRule) {
    // 0.0108 has a 17-digit tail in binary; the field shows 6 digits.
    for (const auto& [target, text] : {std::pair{targetFromRail(1.8, 3, 5).target, "0.0108"},
                                       std::pair{targetFromRail(3.3, 10, 10000).target, "3.3E-05"},
                                       std::pair{targetFromRail(1, 1, 3).target, "0.00333333"}}) {
        EXPECT_EQ(railTargetFieldText(target), text);
        // Rounding to 6 digits costs most, relatively, when the digits start at 1.00000. For 1 V,
        // 1 % and 3 A the text is off by 3.3e-9 ohm, where 1.7e-8 is allowed.
        EXPECT_NEAR(readLeadingNumber(railTargetFieldText(target)).value, target.impedanceOhms,
                    5e-6 * target.impedanceOhms); // half a unit of the 6th digit
    }
}

// value is 0 in the rows with another status than Number, so the test also pins that a refused
// text leaves no half-read value.
struct PlainCase {
    const char* text;
    PlainNumberStatus status;
    double value;
};

class PlainNumberText : public testing::TestWithParam<PlainCase> {};

TEST_P(PlainNumberText, IsOneWholeNumberOrNothing) {
    const PlainNumber got = parsePlainNumber(GetParam().text);
    EXPECT_EQ(got.status, GetParam().status) << GetParam().text;
    EXPECT_EQ(got.value, GetParam().value) << GetParam().text;
}

// Blanks around the number and a leading plus are accepted, but a rest after it refuses the text:
// "3,5" must not pass as 3, nor "0.1uF" as 0.1. Hexadecimal, inf and NaN, which strtod would take,
// are refused too. 1e309 is well formed but above the largest double, about 1.8e308, hence a
// status of its own.
INSTANTIATE_TEST_SUITE_P(Table, PlainNumberText,
                         testing::Values(PlainCase{"1.5", PlainNumberStatus::Number, 1.5},
                                         PlainCase{"\t-2 ", PlainNumberStatus::Number, -2},
                                         PlainCase{"+3e-4", PlainNumberStatus::Number, 3e-4},
                                         PlainCase{".5", PlainNumberStatus::Number, 0.5},
                                         PlainCase{"5.", PlainNumberStatus::Number, 5},
                                         PlainCase{"1E3", PlainNumberStatus::Number, 1000},
                                         PlainCase{"  ", PlainNumberStatus::Missing, 0},
                                         PlainCase{"3,5", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"0.1uF", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"0x10", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"inf", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"NaN", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"+-1", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"1 2", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"1e", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"-", PlainNumberStatus::NotANumber, 0},
                                         PlainCase{"1e309", PlainNumberStatus::OutOfRange, 0}));

} // namespace
} // namespace bypass
