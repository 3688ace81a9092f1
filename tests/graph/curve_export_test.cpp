/*
 * Exports curves of a one-capacitor bank and parses the bytes again with small readers of its own,
 * so that a mistake shared by the program's writer and reader cannot hide. The numbers read back
 * are held against a series RLC impedance worked out at the same frequencies, and against the
 * turning point that the run itself recorded. The file name alone picks CSV or Touchstone, and a
 * refusal comes back as an error text with no bytes. The header lines and the list of a run's
 * files are checked on runs whose inputs are altered in place.
 */
#include "engine/results/curve_export.h"
#include "tests/graph/drawn_curves.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <complex>
#include <ostream>
#include <sstream>

namespace bypass {
namespace {

using graph_test::curveOf;
using graph_test::oneCapacitor;
using graph_test::seriesRlcImpedance;

struct FormatCase {
    const char* name;
    // Empty when the name has no export format.
    std::optional<CurveExportFormat> format;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase; otherwise a failing case is shown as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out) {
    *out << "\"" << c.name << "\"";
}

class CurveExportFormatOfName : public testing::TestWithParam<FormatCase> {};

TEST_P(CurveExportFormatOfName, IsTheExtensionsInAnyCase) {
    EXPECT_EQ(curveExportFormat(GetParam().name), GetParam().format) << GetParam().name;
}

// Only the last extension counts, and its dot is needed: "curve.csv.bak" and "csv" have no format,
// while ".csv" with nothing before it has one.
INSTANTIATE_TEST_SUITE_P(
    Table, CurveExportFormatOfName,
    testing::Values(FormatCase{"curve.csv", CurveExportFormat::Csv},
                    FormatCase{"/home/a/Curve.CSV", CurveExportFormat::Csv},
                    FormatCase{"bank.s1p", CurveExportFormat::Touchstone},
                    FormatCase{"C:\\out\\BANK.S1P", CurveExportFormat::Touchstone},
                    FormatCase{".csv", CurveExportFormat::Csv}, FormatCase{"curve.txt", {}},
                    FormatCase{"curve.s2p", {}}, FormatCase{"curve.csv.bak", {}},
                    FormatCase{"csv", {}}, FormatCase{"", {}}));

// Accepts a cell only if the whole of it is a number: for "1.5x" from_chars succeeds but stops at
// the x, so the second check fails. The checks do not end the test; a cell that cannot be read
// counts as 0.
double readNumber(const std::string& text) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_EQ(result.ec, std::errc()) << text;
    EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
    return value;
}

// The CSV's rows after its header, each as its five numbers.
std::vector<std::vector<double>> csvRows(const std::string& csv) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);
    // getline takes away the line feed only, so the carriage return left here shows that lines end
    // in CR LF.
    EXPECT_EQ(line, std::string(impedanceCsvHeader) + "\r");
    while (std::getline(lines, line)) {
        EXPECT_EQ(line.back(), '\r');
        // Left in place, the carriage return would become part of the last cell and readNumber
        // would report it.
        line.pop_back();
        std::vector<double> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) {
            row.push_back(readNumber(cell));
        }
        EXPECT_EQ(row.size(), 5u) << line;
        rows.push_back(row);
    }
    return rows;
}

TEST(CurveExportBytes, CsvIsTheAnalyticImpedanceWithTheTurningPointsOwnMagnitude) {
    const DrawnCurve curve = curveOf({oneCapacitor}, 1, "run1.txt");
    ASSERT_EQ(curve.run.turningPoints.size(), 1u);
    const TurningPoint& min = curve.run.turningPoints[0];

    const CurveExportBytes exported = curveExportBytes(curve.run, "curve.csv", "2026-01-02 03:04");
    ASSERT_EQ(exported.error, "");
    const std::vector<std::vector<double>> rows = csvRows(exported.bytes);
    // 10^6 to 10^9 Hz at 200 points a decade, and the Min between two of them.
    ASSERT_EQ(rows.size(), 3u * 200 + 1 + 1);
    EXPECT_EQ(rows.front()[0], 1e6);
    EXPECT_EQ(rows.back()[0], 1e9);
    int minRows = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        const double f = rows[r][0];
        // Strictly rising, so the Min's row must be sorted in among the others and no frequency
        // may come twice.
        if (r > 0) {
            EXPECT_GT(f, rows[r - 1][0]);
        }
        // Worked out at the frequency as read back, so that rounding in the written frequency does
        // not count as an error of the impedance.
        const std::complex<long double> z = seriesRlcImpedance(oneCapacitor, f);
        const double magnitude = static_cast<double>(std::abs(z));
        // The tolerance is relative to the magnitude, not to each part: near resonance the
        // imaginary part passes through zero, where a tolerance relative to itself would shrink to
        // nothing.
        EXPECT_NEAR(rows[r][1], static_cast<double>(z.real()), 1e-12 * magnitude) << f;
        EXPECT_NEAR(rows[r][2], static_cast<double>(z.imag()), 1e-12 * magnitude) << f;
        EXPECT_NEAR(rows[r][3], magnitude, 1e-12 * magnitude) << f;
        // Neighbouring grid points are a factor of 10^(1/200), about 1.0116, apart, so a match
        // within 1e-12 singles out the turning point's own row.
        if (std::abs(f / (min.frequencyMHz * 1e6) - 1) < 1e-12) {
            ++minRows;
            // Written with 15 digits, as the report's magnitude rounds.
            EXPECT_NEAR(rows[r][3], min.magnitudeOhms, 1e-14 * min.magnitudeOhms);
        }
    }
    EXPECT_EQ(minRows, 1);
}

TEST(CurveExportBytes, TakesThePointsPerDecadeAsked) {
    const DrawnCurve curve = curveOf({oneCapacitor}, 1, "run1.txt", 5, 7);
    const CurveExportBytes exported = curveExportBytes(curve.run, "c.CSV", "today", 7);
    ASSERT_EQ(exported.error, "");
    // Two decades of 7 steps give 15 grid rows, and each turning point the run found adds one.
    EXPECT_EQ(csvRows(exported.bytes).size(), 2u * 7 + 1 + curve.run.turningPoints.size());
}

TEST(CurveExportBytes, RefusesOtherNamesAndABankWithoutValuesWritingNothing) {
    const DrawnCurve curve = curveOf({oneCapacitor}, 1, "run1.txt");
    const CurveExportBytes other = curveExportBytes(curve.run, "curve.txt", "today");
    EXPECT_EQ(other.bytes, "");
    EXPECT_EQ(other.error, "The curve is saved as CSV (a name ending in .csv) or as Touchstone "
                           "(.s1p), not as \"curve.txt\"");

    // Changed in a copy, because the call with zero points per decade below needs the bank intact,
    // so that the point count is the only thing wrong there.
    DrawnCurve empty = curve;
    empty.run.valueCount = 0;
    const CurveExportBytes none = curveExportBytes(empty.run, "curve.csv", "today");
    EXPECT_EQ(none.bytes, "");
    EXPECT_EQ(none.error, "The bank has no capacitor values");

    const CurveExportBytes badPoints = curveExportBytes(curve.run, "curve.csv", "today", 0);
    EXPECT_EQ(badPoints.bytes, "");
    EXPECT_NE(badPoints.error, "");
}

// Read with a parser of its own, not the program's reader: comment lines, the
// option line, then "frequency real imaginary" rows.
TEST(CurveExportBytes, TouchstoneIsTheAnalyticImpedanceWithTheTurningPointsOwnMagnitude) {
    const DrawnCurve curve = curveOf({oneCapacitor}, 1, "run1.txt");
    ASSERT_EQ(curve.run.turningPoints.size(), 1u);
    const TurningPoint& min = curve.run.turningPoints[0];

    const CurveExportBytes exported = curveExportBytes(curve.run, "bank.s1p", "2026-01-02 03:04");
    ASSERT_EQ(exported.error, "");
    std::istringstream lines(exported.bytes);
    // Holds the order of the file: no comment may follow the option line and no row may come
    // before it.
    bool optionLineSeen = false;
    int rows = 0;
    int minRows = 0;
    double previous = 0;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_EQ(line.back(), '\r');
        line.pop_back();
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a "starts with" test.
        if (line.rfind("!", 0) == 0) {
            EXPECT_FALSE(optionLineSeen) << "comment after the option line: " << line;
            continue;
        }
        if (line.rfind("#", 0) == 0) {
            // Hertz, Z-parameters, real and imaginary parts, reference resistance 1 ohm.
            // Touchstone normalises Z to that resistance, so with 1 the numbers are plain ohms and
            // compare directly with the analytic impedance.
            EXPECT_EQ(line, "# HZ Z RI R 1");
            optionLineSeen = true;
            continue;
        }
        ASSERT_TRUE(optionLineSeen);
        std::istringstream cells(line);
        std::string f, re, im, extra;
        ASSERT_TRUE(cells >> f >> re >> im) << line;
        // A fourth number in the row would make this extraction succeed.
        EXPECT_FALSE(cells >> extra) << line;
        const double frequency = readNumber(f);
        EXPECT_GT(frequency, previous);
        previous = frequency;
        const std::complex<long double> z = seriesRlcImpedance(oneCapacitor, frequency);
        const double magnitude = static_cast<double>(std::abs(z));
        EXPECT_NEAR(readNumber(re), static_cast<double>(z.real()), 1e-12 * magnitude) << line;
        EXPECT_NEAR(readNumber(im), static_cast<double>(z.imag()), 1e-12 * magnitude) << line;
        if (std::abs(frequency / (min.frequencyMHz * 1e6) - 1) < 1e-12) {
            ++minRows;
            // There is no magnitude column here, so it is rebuilt from two rounded parts, which is
            // why the tolerance is ten times that of the CSV test.
            EXPECT_NEAR(std::hypot(readNumber(re), readNumber(im)), min.magnitudeOhms,
                        1e-13 * min.magnitudeOhms);
        }
        ++rows;
    }
    EXPECT_EQ(rows, 3 * 200 + 1 + 1);
    EXPECT_EQ(minRows, 1);
}

TEST(CurveExportHeader, NamesTheProgramDateInputsRangeAndComments) {
    DrawnCurve curve = curveOf({oneCapacitor}, 1, "/runs/run1.txt");
    curve.run.inputs.listFileName = "/parts/bank.txt";
    curve.run.inputs.comments = "Board A\nrail 1V8";
    EXPECT_EQ(curveExportHeader(curve.run, "2026-01-02 03:04:05", 200),
              (std::vector<std::string>{
                  "Bypass capacitor bank impedance, bypasscalc 0.1", "Written 2026-01-02 03:04:05",
                  "Capacitor list file: /parts/bank.txt", "Report file: /runs/run1.txt",
                  "From 10^6 to 10^9 Hz, 200 points per decade and every turning point's "
                  "frequency",
                  "Comments:", "Board A\nrail 1V8",
                  "Frequency in Hz; Z in ohms, real and imaginary parts"}));

    // The same run turned into an internal bank: the bank's description takes the place of the
    // list file's line although that name is still set. Without comments both their heading and
    // their text go, which leaves 6 of the 8 lines.
    curve.run.inputs.mode = RunMode::InternalBank;
    curve.run.inputs.requestedValueCount = 10;
    curve.run.inputs.capsPerValue = 2;
    curve.run.inputs.resistanceOhms = 0.015;
    curve.run.inputs.comments.clear();
    // Without a version the first line ends at the program's name, with no space after it.
    curve.run.inputs.programVersion.clear();
    const std::vector<std::string> internal = curveExportHeader(curve.run, "today", 50);
    ASSERT_EQ(internal.size(), 6u);
    EXPECT_EQ(internal[0], "Bypass capacitor bank impedance, bypasscalc");
    EXPECT_EQ(internal[2],
              "Internal bank: 10 capacitor values, 2 capacitors of each value, R = 0.015 ohm");
    EXPECT_EQ(internal[4],
              "From 10^6 to 10^9 Hz, 50 points per decade and every turning point's frequency");
}

TEST(CurveRunFiles, AreTheReportForAListRunItsListFileAndANetsFile) {
    DrawnCurve curve = curveOf({oneCapacitor}, 1, "/runs/run1.txt");
    EXPECT_EQ(curveRunFiles(curve.run), (std::vector<std::string>{"/runs/run1.txt", "parts.txt"}));
    curve.run.net.fileName = "board.toml";
    EXPECT_EQ(curveRunFiles(curve.run),
              (std::vector<std::string>{"/runs/run1.txt", "parts.txt", "board.toml"}));
    // The list file's name is still set, but the mode decides, so it drops out while the net's
    // file stays.
    curve.run.inputs.mode = RunMode::InternalBank;
    EXPECT_EQ(curveRunFiles(curve.run), (std::vector<std::string>{"/runs/run1.txt", "board.toml"}));
}

} // namespace
} // namespace bypass
