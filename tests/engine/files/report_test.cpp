/*
 * Checks the text of the report piece by piece: opening, comment block, rows of turning points and
 * closing time. Text is first cut at CR LF, which checks the line ends as well, and words are then
 * looked up by column so that rows can be held against their headings. One test takes its rows
 * from a real sweep instead of made-up points.
 */
#include "engine/bank/internal_bank.h"
#include "engine/files/report.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

namespace bypass {
namespace {

// Two line ends in a row give an empty string. Text behind the last CR LF fails the expectation
// and isn't added; the break is needed because there is no position to go on from.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The text that starts at a 1-based column, up to the next blank.
std::string wordAt(const std::string& line, int column) {
    // Column 29 is index 28. Without a blank behind the word, find gives npos and the rest of the
    // line is taken. The line has to reach the column, or substr throws.
    std::string rest = line.substr(static_cast<size_t>(column - 1));
    return rest.substr(0, rest.find(' '));
}

std::tm sampleTime() {
    std::tm time{};
    // tm_year counts from 1900 and tm_mon from 0, so the sample is 22 December 2026, 14:05:09.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 22;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    return time;
}

TEST(Report, InternalOpeningForThreeValues) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 3, 1, 0.01);
    const std::tm time = sampleTime();
    // The comment mixes LF and CR LF, and both must come out as CR LF. The expected total is .1 +
    // .01 + .001 = .111 uF, one capacitor of each value. The first resonance is 1 / (2 pi sqrt(10
    // nH * 0.1 uF)) = 5.033 MHz.
    std::string opening =
        internalReportOpening(time, "first\nsecond\r\nthird", {0.01, 3, 1, 0.111}, *bank);
    std::vector<std::string> lines = linesOf(opening);
    const std::vector<std::string> expected = {
        shortDateText(time),
        longTimeText(time),
        "",
        "Comment:  ",
        "first",
        "second",
        "third",
        "",
        "Initial Conditions:",
        "R (Ohms)                      =  .01 ",
        "Number of Capacitor Values    =  3 ",
        "Number of caps for EACH Value =  1 ",
        "Total Capacitance             =  .111    uF",
        "",
        " L nH                        C uF                       R             Resonant F (MHz)",
        "10.00000                    .100000                      .01          5.033",
        "01.00000                    .010000                      .01          50.329",
        "00.10000                    .001000                      .01          503.292",
        "",
        "Frequency (MHz)             Impedance     Turn          PhaseAngle(Deg)",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(opening.substr(opening.size() - 2), "\r\n");
}

TEST(Report, EmptyCommentGivesOneEmptyLine) {
    // A blank line, the heading, the empty comment as a line of its own, and a closing blank line.
    EXPECT_EQ(reportCommentBlock(""), "\r\nComment:  \r\n\r\n\r\n");
}

TEST(Report, TurningPointRowsStandUnderTheirHeadings) {
    std::vector<std::string> heading = linesOf(turningPointHeading());
    ASSERT_EQ(heading.size(), 1u);
    EXPECT_EQ(wordAt(heading[0], 29), "Impedance");
    EXPECT_EQ(wordAt(heading[0], 43), "Turn");
    EXPECT_EQ(wordAt(heading[0], 57), "PhaseAngle(Deg)");

    // Numbers are shortened on the way: 490.05455612 keeps ten digits, and 0.07714 becomes .0771,
    // with four decimals and no leading zero.
    std::vector<std::string> row =
        linesOf(turningPointRow({50.32921, 490.05455612, TurnKind::Max, 0.07714}));
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(wordAt(row[0], 1), "50.32921");
    EXPECT_EQ(wordAt(row[0], 29), "490.0545561");
    EXPECT_EQ(wordAt(row[0], 43), "Max");
    EXPECT_EQ(wordAt(row[0], 57), ".0771");
    // The last column starts at 57 and .0771 has five characters: 56 + 5 = 61, so no blanks trail
    // behind it.
    EXPECT_EQ(row[0].size(), 61u);

    // A turning point at 10 MHz keeps its decimal point.
    EXPECT_EQ(wordAt(linesOf(turningPointRow({10, 0.4835, TurnKind::Min, 88.74}))[0], 1), "10.");
}

TEST(Report, TwoValueSweepRowsAsWritten) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 2, 1, 0.01);
    // The sweep reports through this object, which turns each turning point into a row in the
    // order of arrival and ignores the rest.
    struct Rows : SweepOutlets {
        std::string text;
        void curveStart(double, double) override {}
        void curvePoint(double, double) override {}
        void turningPoint(const TurningPoint& point) override { text += turningPointRow(point); }
        void resonanceList(const std::vector<double>&) override {}
    } rows;
    // Sweeps from 10^6 to 10^9 Hz. Two capacitor values give two minima with one maximum between
    // them, hence three rows: Min, Max, Min.
    sweepImpedance(*bank, 2, {6, 9, 0.0001}, rows);
    std::vector<std::string> lines = linesOf(rows.text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(wordAt(lines[1], 1).substr(0, 6), "50.329");
    EXPECT_EQ(wordAt(lines[1], 29), "490.0545561");
    EXPECT_EQ(wordAt(lines[1], 43), "Max");
    EXPECT_EQ(wordAt(lines[1], 57), ".0771");
    EXPECT_EQ(wordAt(lines[0], 43), "Min");
    EXPECT_EQ(wordAt(lines[2], 43), "Min");
}

TEST(Report, EndStampIsTheTimeOnItsOwnLine) {
    const std::tm time = sampleTime();
    EXPECT_EQ(reportEndStamp(time), longTimeText(time) + "\r\n");
    EXPECT_FALSE(longTimeText(time).empty());
    // Only the minutes and the day are looked for, so the order and separators of the time and
    // date texts stay open.
    EXPECT_NE(longTimeText(time).find("05"), std::string::npos);
    EXPECT_NE(shortDateText(time).find("22"), std::string::npos);
}

} // namespace
} // namespace bypass
