/*
 * Checks readLeadingNumber with a table of texts and the exact value wanted for each, and with a
 * separate list of texts too large for a double. Blanks, tabs and line breaks inside a text are
 * skipped, so "- 2" is -2 and "1 E 3" is 1000. A text without a number at its start gives 0 rather
 * than an error, and reading ends at the first character that cannot continue the number, so
 * "1.2.3" gives 1.2.
 */
#include "engine/numbers/leading_number.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

struct LeadingNumberCase {
    const char* text;
    double expected;
};

class LeadingNumberTest : public testing::TestWithParam<LeadingNumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheLeadingNumber) {
    const LeadingNumberCase& c = GetParam();
    LeadingNumber number = readLeadingNumber(c.text);
    // Underflow is not overflow: "1e-400" must give 0 with the flag clear, and so must "0E999999",
    // whose digits are zero whatever the exponent.
    EXPECT_FALSE(number.overflow);
    EXPECT_EQ(number.value, c.expected) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeadingNumberTest,
    testing::Values(
        LeadingNumberCase{" 1 2 ", 12}, LeadingNumberCase{"0.1uF", 0.1},
        LeadingNumberCase{" 0.1 uF", 0.1}, LeadingNumberCase{"1E-3", 0.001},
        LeadingNumberCase{"1e-3", 0.001}, LeadingNumberCase{"2.5E+2", 250},
        LeadingNumberCase{"abc", 0}, LeadingNumberCase{"", 0}, LeadingNumberCase{"-2", -2},
        LeadingNumberCase{"+7", 7}, LeadingNumberCase{"- 2", -2}, LeadingNumberCase{"3,5", 3},
        LeadingNumberCase{".5", 0.5}, LeadingNumberCase{"5.", 5}, LeadingNumberCase{".", 0},
        LeadingNumberCase{"-", 0}, LeadingNumberCase{"1.2.3", 1.2}, LeadingNumberCase{"\t1\n0", 10},
        LeadingNumberCase{"1 E 3", 1000}, LeadingNumberCase{"1E", 1}, LeadingNumberCase{"2E-", 2},
        LeadingNumberCase{"2Ex", 2}, LeadingNumberCase{"--5", 0}, LeadingNumberCase{"1e-400", 0},
        LeadingNumberCase{"0.00005", 0.00005},
        LeadingNumberCase{"12345678901234567890", 12345678901234567890.0},
        LeadingNumberCase{"1.7976931348623157E308", 1.7976931348623157e308},
        LeadingNumberCase{"0E999999", 0}));

TEST(LeadingNumber, OverflowIsReportedNotInfinite) {
    // "1000E306" is 1E309, so the limit applies to the whole value and not to the exponent alone.
    for (const char* text : {"1E400", "-1e400", "2E308", "1000E306", "1E99999999999999"}) {
        LeadingNumber number = readLeadingNumber(text);
        EXPECT_TRUE(number.overflow) << text;
        EXPECT_TRUE(std::isfinite(number.value)) << text;
    }
    // Digits far right of the point do not make a small number overflow.
    EXPECT_FALSE(readLeadingNumber("0.000000000000000000001E-300").overflow);
}

} // namespace
} // namespace bypass
