/*
 * Checks the readers that turn option text into numbers, apart from any command line. The readers
 * return a record with what was read and an error text that is empty on success, and the tables
 * pair an input with what must come back. One table covers the points per decade, the other the
 * refusals of a rail given as three numbers, and a last test reads a good rail.
 */
#include "app/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace bypass {
namespace {

struct PointsCase {
    const char* text;
    int value;           // 0 when refused
    const char* message; // part of the refusal
};

class PointsPerDecadeText : public testing::TestWithParam<PointsCase> {};

TEST_P(PointsPerDecadeText, IsAWholeNumberFromOneToTenThousand) {
    const PointsCase& c = GetParam();
    const PointsPerDecade got = parsePointsPerDecade(c.text);
    EXPECT_EQ(got.value, c.value) << c.text;
    // 0 can stand for a refusal in the table because it lies outside the allowed 1 to 10000, so no
    // accepted text gives it. A refused text must also leave the value at 0.
    if (c.value == 0) {
        EXPECT_NE(got.error.find(c.message), std::string::npos) << got.error;
    } else {
        EXPECT_EQ(got.error, "");
    }
}

// Whole numbers may be written with an exponent, a plus sign or blanks around them: 1e3 is 1000. A
// comma is no decimal point, and -0 counts as 0 and is shown so. 10000 and 10001 are the two sides
// of the upper limit.
INSTANTIATE_TEST_SUITE_P(Table, PointsPerDecadeText,
                         testing::Values(PointsCase{"200", 200, ""}, PointsCase{" 1 ", 1, ""},
                                         PointsCase{"10000", 10000, ""}, PointsCase{"+50", 50, ""},
                                         PointsCase{"1e3", 1000, ""},
                                         PointsCase{"", 0,
                                                    "The number of points per decade is missing"},
                                         PointsCase{"abc", 0, "\"abc\" is not a number"},
                                         PointsCase{"20x", 0, "\"20x\" is not a number"},
                                         PointsCase{"3,5", 0, "\"3,5\" is not a number"},
                                         PointsCase{"nan", 0, "is not a number"},
                                         PointsCase{"0", 0, "must be at least 1, not 0"},
                                         PointsCase{"-0", 0, "must be at least 1, not 0"},
                                         PointsCase{"-3", 0, "must be at least 1, not -3"},
                                         PointsCase{"10001", 0, "must be at most 10000, not 10001"},
                                         PointsCase{"1e400", 0, "is out of range"},
                                         PointsCase{"2.5", 0, "must be a whole number, not 2.5"}));

struct RailRefusal {
    const char* text;
    const char* message; // the whole refusal, or its start
};

class RailTargetText : public testing::TestWithParam<RailRefusal> {};

TEST_P(RailTargetText, IsRefusedWithWhatIsWrong) {
    const RailRefusal& c = GetParam();
    const RailTargetResult result = parseTargetFromRail(c.text);
    // Only as much of the error is compared as the table gives, so a row may stop before the
    // quoted input. An error shorter than that is unequal and fails.
    EXPECT_EQ(result.error.substr(0, std::string(c.message).size()), c.message) << result.error;
}

// "1.8,3" has two fields and gets the message on the form, while "1.8,,5" has three with an empty
// one in the middle and gets the ripple's own message.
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
    // The same three numbers given one by one must lead to exactly the same impedance, so the two
    // ways of giving a rail cannot drift apart.
    EXPECT_EQ(targetFromRailTexts("1.8", "3", "5").target.impedanceOhms,
              result.target.impedanceOhms);
}

} // namespace
} // namespace bypass
