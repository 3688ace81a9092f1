#include "engine/analysis/rail_target.h"
#include "engine/numbers/leading_number.h"
#include "engine/numbers/number_text.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

struct RailCase {
    double volts, percent, amps;
    double ohms; // V x (percent / 100) / I, worked out by hand
};

class RailTargetValues : public testing::TestWithParam<RailCase> {};

TEST_P(RailTargetValues, IsVoltageTimesRippleOverCurrentStep) {
    const RailCase& c = GetParam();
    const RailTargetResult result = targetFromRail(c.volts, c.percent, c.amps);
    ASSERT_EQ(result.error, "");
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

struct RailRefusal {
    const char* text;
    const char* message; // the whole refusal, or its start
};

class RailTargetText : public testing::TestWithParam<RailRefusal> {};

TEST_P(RailTargetText, IsRefusedWithWhatIsWrong) {
    const RailRefusal& c = GetParam();
    const RailTargetResult result = parseTargetFromRail(c.text);
    EXPECT_EQ(result.error.substr(0, std::string(c.message).size()), c.message) << result.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RailTargetText,
    testing::Values(
        RailRefusal{"1.8,3", "The rail is given as V,PERCENT,AMPS (three numbers separated by "
                             "commas, for example 1.8,3,5), not \"1.8,3\""},
        RailRefusal{"1.8,3,5,1", "The rail is given as V,PERCENT,AMPS"},
        RailRefusal{"", "The rail is given as V,PERCENT,AMPS"},
        RailRefusal{"1.8V,3,5", "The supply voltage \"1.8V\" is not a number"},
        RailRefusal{"1.8,,5", "The allowed ripple is missing"},
        RailRefusal{"1.8,3,five", "The transient current step \"five\" is not a number"},
        RailRefusal{"0,3,5", "The supply voltage must be above 0 V, not 0"},
        RailRefusal{"-1.8,3,5", "The supply voltage must be above 0 V, not -1.8"},
        RailRefusal{"1001,3,5", "The supply voltage must be at most 1000 V, not 1001"},
        RailRefusal{"1.8,-3,5", "The allowed ripple must be above 0 %, not -3"},
        RailRefusal{"1.8,150,5", "The allowed ripple must be at most 100 %, not 150"},
        RailRefusal{"1.8,3,0", "The transient current step must be above 0 A, not 0"},
        RailRefusal{"1.8,3,-0", "The transient current step must be above 0 A, not 0"},
        RailRefusal{"1.8,3,20000", "The transient current step must be at most 10000 A, not 20000"},
        RailRefusal{"1.8,3,1e999", "The transient current step \"1e999\" is out of range"}));

TEST(RailTarget, TextWithBlanksAroundTheNumbersIsRead) {
    const RailTargetResult result = parseTargetFromRail(" 1.8 , 3 ,5 ");
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.target.supplyVolts, 1.8);
    EXPECT_EQ(result.target.ripplePercent, 3);
    EXPECT_EQ(result.target.stepAmps, 5);
    EXPECT_EQ(targetFromRailTexts("1.8", "3", "5").target.impedanceOhms,
              result.target.impedanceOhms);
}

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
        EXPECT_NEAR(readLeadingNumber(railTargetFieldText(target)).value, target.impedanceOhms,
                    5e-6 * target.impedanceOhms); // half a unit of the 6th digit
    }
}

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
