/*
 * Checks how a number becomes text and how report text keeps its columns. formatGeneralNumber and
 * formatPattern run over tables of a value and its exact text, and numberItem is the general form
 * with a blank after it. ReportText is driven by chained calls, where the column left by one call
 * decides what the next zone or tabTo adds, so the order of the calls is part of what a test
 * checks. withCrLfLineEnds is tested alone on mixed line ends.
 */
#include "engine/files/report_line.h"
#include "engine/numbers/number_format.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

struct GeneralCase {
    double value;
    const char* expected;
};

class GeneralNumberTest : public testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralNumberTest, WritesTheGeneralForm) {
    EXPECT_EQ(formatGeneralNumber(GetParam().value), GetParam().expected);
}

// The first character is the sign's place: a blank for zero and above, a minus below. Negative
// zero counts as zero, and the 0 before the point is dropped, so 0.01 is " .01".
INSTANTIATE_TEST_SUITE_P(
    Table, GeneralNumberTest,
    testing::Values(GeneralCase{0.01, " .01"}, GeneralCase{10, " 10"}, GeneralCase{-10, "-10"},
                    GeneralCase{0, " 0"}, GeneralCase{-0.0, " 0"}, GeneralCase{3, " 3"},
                    GeneralCase{2.5, " 2.5"}, GeneralCase{20.401, " 20.401"},
                    GeneralCase{-0.5, "-.5"}, GeneralCase{0.111, " .111"},
                    // 15 significant digits, trailing zeros dropped
                    GeneralCase{0.1 + 0.2, " .3"}, GeneralCase{1.0 / 3, " .333333333333333"},
                    GeneralCase{2.0 / 3, " .666666666666667"},
                    GeneralCase{123456789012345.0, " 123456789012345"},
                    GeneralCase{0.0001, " .0001"}, GeneralCase{0.00012345, " .00012345"},
                    // exponent form below 0.0001 and from 1E15 up
                    GeneralCase{0.00005, " 5E-05"}, GeneralCase{-0.000015, "-1.5E-05"},
                    GeneralCase{1e15, " 1E+15"}, GeneralCase{1.25e20, " 1.25E+20"},
                    GeneralCase{1e-300, " 1E-300"},
                    // rounding to 15 digits reaches 1E15
                    GeneralCase{999999999999999.9, " 1E+15"}));

TEST(NumberItem, AddsTheTrailingBlank) {
    EXPECT_EQ(numberItem(0.01), " .01 ");
    EXPECT_EQ(numberItem(-3), "-3 ");
}

struct PatternCase {
    double value;
    const char* pattern;
    const char* expected;
};

class PatternTest : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, FormatsWithThePattern) {
    const PatternCase& c = GetParam();
    EXPECT_EQ(formatPattern(c.value, c.pattern), c.expected) << c.value << " " << c.pattern;
}

// A # place stays empty when it has no digit to show and a 0 place is filled, so 0.1 is "00.10000"
// under "00.00000" and 0 is "." under "#.####". Too few places before the point do not cut the
// number: 12345 under "###" keeps its five digits. A value that rounds to zero loses its minus, as
// -0.00001 does. The double nearest 1.005 lies slightly below it, so rounding the binary value
// would give 1.00; taken at 15 digits first, it gives 1.01.
INSTANTIATE_TEST_SUITE_P(
    Table, PatternTest,
    testing::Values(
        PatternCase{0.5, "#.####", ".5"}, PatternCase{503.29212, "#.####", "503.2921"},
        PatternCase{10, "#.####", "10."}, PatternCase{0, "#.####", "."},
        PatternCase{0.00004, "#.####", "."}, PatternCase{0.00005, "#.####", ".0001"},
        PatternCase{-2.25, "#.####", "-2.25"}, PatternCase{-0.00001, "#.####", "."},
        PatternCase{0.111, "#######.####", ".111"},
        PatternCase{12345678.9, "#######.####", "12345678.9"},
        PatternCase{1, "00.00000", "01.00000"}, PatternCase{10, "00.00000", "10.00000"},
        PatternCase{0.1, "00.00000", "00.10000"}, PatternCase{123.4, "00.00000", "123.40000"},
        PatternCase{0.1, ".000000", ".100000"}, PatternCase{0.001, ".000000", ".001000"},
        PatternCase{2.5, ".000000", "2.500000"}, PatternCase{5.0329212, "#######.###", "5.033"},
        PatternCase{503.2921, "#######.###", "503.292"}, PatternCase{5, "#.#####", "5."},
        PatternCase{10, "#.#####", "10."}, PatternCase{490.05455612, "#.0000000", "490.0545561"},
        PatternCase{0.01, "#.0000000", ".0100000"}, PatternCase{0.07714, "##.####", ".0771"},
        PatternCase{-88.74, "##.####", "-88.74"}, PatternCase{4, "###", "4"},
        PatternCase{0, "###", ""}, PatternCase{2.5, "###", "3"}, PatternCase{12345, "###", "12345"},
        PatternCase{0.001, "####.#########", ".001"}, PatternCase{10, "####.#########", "10."},
        PatternCase{0.05, "##.######", ".05"}, PatternCase{1.5, "##.####", "1.5"},
        // rounding half away from zero, on the 15-digit form of the value
        PatternCase{0.125, "#.##", ".13"}, PatternCase{1.005, "#.##", "1.01"},
        PatternCase{-0.125, "#.##", "-.13"}, PatternCase{9.99996, "#.####", "10."},
        PatternCase{0.99999, "00.0000", "01.0000"},
        PatternCase{1e20, "#.#", "100000000000000000000."}));

// Columns count from 1, and the zones start 14 apart: 1, 15, 29, 43, 57, 71.
TEST(ReportText, ZoneMovesToTheNextZoneStart) {
    ReportText line;
    line.zone(); // a move at a zone start skips a whole zone
    EXPECT_EQ(line.column(), 15);
    line.field("abc").zone();
    EXPECT_EQ(line.column(), 29);
    line.field(std::string(13, 'x')).zone(); // column 42: one blank to 43
    EXPECT_EQ(line.column(), 43);
    // 15 characters from column 43 lead to column 58, past the zone start at 57, so the next one
    // is 71.
    line.field("Frequency (MHz)").zone(); // runs into the next zone
    EXPECT_EQ(line.column(), 71);
    line.endLine().field("a");
    EXPECT_EQ(line.column(), 2);
    EXPECT_EQ(line.text().substr(0, 14), std::string(14, ' '));
    // Reaching column 71 takes 70 characters, so the line end sits at index 70.
    EXPECT_EQ(line.text().find("\r\n"), 70u);
}

TEST(ReportText, TabToColumnPadsOrWraps) {
    ReportText line;
    line.field("4").tabTo(5).field("1.5").tabTo(13);
    EXPECT_EQ(line.text(), "4   1.5     ");
    EXPECT_EQ(line.column(), 13);

    ReportText wrapped;
    wrapped.field("10000").tabTo(5).field("x"); // already at column 6: wraps
    EXPECT_EQ(wrapped.text(), "10000\r\n    x");

    ReportText exact;
    exact.field("1234").tabTo(5).field("y"); // reaching column 5 exactly does not wrap
    EXPECT_EQ(exact.text(), "1234y");
    exact.tabTo(5).field("z"); // at column 6 it does
    EXPECT_EQ(exact.text(), "1234y\r\n    z");
}

// A CR LF pair counts as one line end and is not doubled; a lone CR or LF becomes a pair.
TEST(ReportText, LineEndsBecomeCrLf) {
    EXPECT_EQ(withCrLfLineEnds("a\nb\r\nc\rd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(withCrLfLineEnds("\r\n\n"), "\r\n\r\n");
    EXPECT_EQ(withCrLfLineEnds(""), "");
}

} // namespace
} // namespace bypass
