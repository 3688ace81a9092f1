/*
 * Checks the readout without a window, step by step: a position in twips becomes a frequency, the
 * frequency an impedance for each curve that covers it, and the result a line of text. Impedances
 * are held against a closed formula for one capacitor, while the texts and the nearest turning
 * point are checked on values made up by hand. The keyboard's frequency steps and the colour and
 * file name that label a curve are covered too.
 */
#include "graph/graph_readout.h"
#include "tests/graph/drawn_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace bypass {
namespace {

using graph_test::curveOf;
using graph_test::oneCapacitor;
using graph_test::seriesRlcImpedance;

struct TwipsCase {
    double x, y;
    double frequencyHz; // 0: outside the plot, no frequency
};

// GoogleTest finds this by the type of its argument, so it has to stay in the same namespace as
// the struct; without it a failing case would be shown as raw bytes.
void PrintTo(const TwipsCase& c, std::ostream* out) {
    *out << "(" << c.x << ", " << c.y << ")";
}

class FrequencyAtTwips : public testing::TestWithParam<TwipsCase> {};

// The plot spans 10^5 Hz at x = 1000 to 10^10 Hz at x = 9000, 1600 twips a
// decade, and 10^2 ohm at y = 800 down to 10^-5 ohm at y = 6000.
TEST_P(FrequencyAtTwips, IsTheInverseOfTheFrequencyMapping) {
    const TwipsCase& c = GetParam();
    const GraphFrame frame;
    const std::optional<double> f = frequencyAtTwips(frame, c.x, c.y);
    if (c.frequencyHz == 0) {
        // The message is evaluated only when the check fails, which is when f does hold a value to
        // print.
        EXPECT_FALSE(f.has_value()) << *f;
        return;
    }
    ASSERT_TRUE(f.has_value());
    EXPECT_NEAR(*f, c.frequencyHz, 1e-13 * c.frequencyHz);
    // Mapping back catches an error that the relative tolerance above would hide: the result must
    // return to the same twip.
    EXPECT_NEAR(mapFrequency(frame, *f), c.x, 1e-9);
}

// NaN compares false with every bound, so a range check that only asks whether x is too small or
// too large would let it through.
const double nan = std::numeric_limits<double>::quiet_NaN();

// The edges belong to the plot, and a tenth of a twip beyond them gives no frequency. At x = 2600
// the distance from the left edge is 1600 twips, one decade, hence 10^6 Hz; a further 1600 *
// log10(2) twips doubles that to 2 MHz.
INSTANTIATE_TEST_SUITE_P(Table, FrequencyAtTwips,
                         testing::Values(TwipsCase{1000, 3000, 1e5}, TwipsCase{2600, 800, 1e6},
                                         TwipsCase{5800, 6000, 1e8}, TwipsCase{9000, 3000, 1e10},
                                         TwipsCase{1800, 3000,
                                                   316227.76601683791}, // half a decade: 10^5.5
                                         TwipsCase{2600 + 1600 * 0.30102999566398120, 3000, 2e6},
                                         TwipsCase{999.9, 3000, 0}, TwipsCase{9000.1, 3000, 0},
                                         TwipsCase{5000, 799.9, 0}, TwipsCase{5000, 6000.1, 0},
                                         TwipsCase{5000, 7200, 0}, // on the buttons
                                         TwipsCase{nan, 3000, 0}, TwipsCase{5000, nan, 0}));

TEST(GraphReadout, IsTheExactImpedanceOfAOneCapacitorBank) {
    const std::vector<DrawnCurve> curves{curveOf({oneCapacitor}, 1, "/home/a/run1.txt")};
    // Below, at and above the self-resonance of 5.0329 MHz, and the range's ends.
    for (double f : {1e6, 2.2e6, 5.0329212e6, 5.1e6, 3.7e7, 1e9}) {
        const GraphReadout readout = readGraphAt(curves, f);
        ASSERT_EQ(readout.curves.size(), 1u) << f;
        const std::complex<long double> expected = seriesRlcImpedance(oneCapacitor, f);
        const ComplexImpedance& z = readout.curves[0].impedance;
        EXPECT_NEAR(z.magnitudeOhms, static_cast<double>(std::abs(expected)),
                    1e-12 * z.magnitudeOhms)
            << f;
        // Both parts are allowed an error in proportion to the magnitude, not to themselves: near
        // the resonance the imaginary part is almost zero, and a tolerance relative to it would be
        // too tight to meet.
        EXPECT_NEAR(z.realOhms, static_cast<double>(expected.real()), 1e-12 * z.magnitudeOhms);
        EXPECT_NEAR(z.imaginaryOhms, static_cast<double>(expected.imag()), 1e-12 * z.magnitudeOhms);
        EXPECT_EQ(readout.curves[0].label, "Black (run1.txt)");
    }
}

TEST(GraphReadout, AtATurningPointIsThatTurningPointsMagnitude) {
    const DrawnCurve curve = curveOf({oneCapacitor}, 1, "run1.txt");
    ASSERT_EQ(curve.run.turningPoints.size(), 1u);
    const TurningPoint& min = curve.run.turningPoints[0];
    const GraphReadout readout = readGraphAt({curve}, min.frequencyMHz * 1e6);
    ASSERT_EQ(readout.curves.size(), 1u);
    EXPECT_NEAR(readout.curves[0].impedance.magnitudeOhms, min.magnitudeOhms,
                1e-12 * min.magnitudeOhms);
    ASSERT_TRUE(readout.curves[0].nearestTurningPoint.has_value());
    // Exact on purpose: the readout must hand back the curve's own turning point, not a frequency
    // worked out again.
    EXPECT_EQ(readout.curves[0].nearestTurningPoint->frequencyMHz, min.frequencyMHz);
}

TEST(GraphReadout, NamesOnlyTheCurvesWhoseRangeHoldsTheFrequency) {
    // The last two arguments are powers of ten: the curves run from 10^5 to 10^7 Hz and from 10^7
    // to 10^10 Hz. They share the end at 10^7, where both must be named; 1 Hz higher only the
    // second is left.
    const std::vector<DrawnCurve> curves{curveOf({oneCapacitor}, 1, "low.txt", 5, 7),
                                         curveOf({oneCapacitor}, 2, "high.txt", 7, 10)};
    auto labels = [&](double f) {
        std::vector<std::string> names;
        // The loop runs over a member of a temporary, which keeps the whole temporary alive until
        // the loop ends.
        for (const CurveReadout& c : readGraphAt(curves, f).curves) {
            names.push_back(c.label);
        }
        return names;
    };
    EXPECT_EQ(labels(1e5), (std::vector<std::string>{"Black (low.txt)"}));
    EXPECT_EQ(labels(1e7), (std::vector<std::string>{"Black (low.txt)", "Red (high.txt)"}));
    EXPECT_EQ(labels(1.0000001e7), (std::vector<std::string>{"Red (high.txt)"}));
    EXPECT_EQ(labels(1e10), (std::vector<std::string>{"Red (high.txt)"}));
}

TEST(GraphReadout, NearestTurningPointIsNearestOnTheLogScale) {
    DrawnCurve curve = curveOf({oneCapacitor}, 1, "run1.txt");
    // Points at 5 and 50 MHz meet halfway on the log scale at sqrt(5 * 50), about 15.8 MHz, but at
    // 27.5 MHz on a linear one. So 17 MHz tells the two apart: it is nearer to 5 by difference and
    // nearer to 50 by ratio.
    curve.run.turningPoints = {{5, 0.001, TurnKind::Min, 0}, {50, 0.2, TurnKind::Max, 0}};
    auto nearestAt = [&](double f) {
        return readGraphAt({curve}, f).curves.at(0).nearestTurningPoint->frequencyMHz;
    };
    EXPECT_EQ(nearestAt(1e6), 5);
    EXPECT_EQ(nearestAt(15e6), 5); // 0.477 decade above 5 MHz, 0.523 below 50 MHz
    EXPECT_EQ(nearestAt(17e6), 50);
    EXPECT_EQ(nearestAt(900e6), 50);
    curve.run.turningPoints.clear();
    // Asked directly, because nearestAt reads through the optional and needs at least one turning
    // point.
    EXPECT_FALSE(readGraphAt({curve}, 1e7).curves.at(0).nearestTurningPoint.has_value());
}

struct FrequencyTextCase {
    double hertz;
    const char* text;
};

void PrintTo(const FrequencyTextCase& c, std::ostream* out) {
    *out << c.hertz << " Hz";
}

class ReadoutFrequencyText : public testing::TestWithParam<FrequencyTextCase> {};

TEST_P(ReadoutFrequencyText, HasFourDigitsInTheFittingUnit) {
    EXPECT_EQ(readoutFrequencyText(GetParam().hertz), GetParam().text);
}

// The unit is chosen after rounding to four digits: 999940 stays 999.9 kHz, while 999960 would
// round to 1000 kHz and so becomes 1 MHz. Trailing zeros are dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadoutFrequencyText,
    testing::Values(FrequencyTextCase{1e5, "100 kHz"}, FrequencyTextCase{123456, "123.5 kHz"},
                    FrequencyTextCase{999940, "999.9 kHz"}, FrequencyTextCase{999960, "1 MHz"},
                    FrequencyTextCase{1e6, "1 MHz"}, FrequencyTextCase{12.3456e6, "12.35 MHz"},
                    FrequencyTextCase{2.5e9, "2.5 GHz"}, FrequencyTextCase{1e10, "10 GHz"}));

TEST(ReadoutLine, NamesTheFrequencyThenEachCurve) {
    GraphReadout readout;
    readout.frequencyHz = 12.3456e6;
    CurveReadout black;
    black.label = "Black (run1.txt)";
    black.impedance.magnitudeOhms = 0.0123456;
    black.nearestTurningPoint = TurningPoint{15.1, 0.045613, TurnKind::Max, 0};
    CurveReadout red;
    red.label = "Red (run2.txt)";
    red.impedance.magnitudeOhms = 1.5;
    // Red has no turning point, so its part must end after the magnitude. The line and the text
    // differ only in what joins the parts: a bar or a line break.
    readout.curves = {black, red};
    EXPECT_EQ(readoutLine(readout), "f = 12.35 MHz | Black (run1.txt): |Z| = 0.01235 ohm, "
                                    "nearest Max at 15.1 MHz (0.04561 ohm) | Red (run2.txt): "
                                    "|Z| = 1.5 ohm");
    EXPECT_EQ(readoutText(readout), "f = 12.35 MHz\nBlack (run1.txt): |Z| = 0.01235 ohm, "
                                    "nearest Max at 15.1 MHz (0.04561 ohm)\nRed (run2.txt): "
                                    "|Z| = 1.5 ohm");
}

TEST(ReadoutStep, MovesAHundredthOfADecadeAndStaysInTheRange) {
    // One step multiplies by 10^0.01, about 1.023, so 100 steps down from 1 MHz land on the lower
    // limit itself and the 101st must not pass it. Ten steps up from 9.9 GHz would give about 12.5
    // GHz and stop at 10.
    EXPECT_DOUBLE_EQ(steppedReadoutFrequency(1e6, 1, 1e5, 1e10), 1e6 * std::pow(10.0, 0.01));
    EXPECT_DOUBLE_EQ(steppedReadoutFrequency(1e6, -100, 1e5, 1e10), 1e5);
    EXPECT_DOUBLE_EQ(steppedReadoutFrequency(1e6, -101, 1e5, 1e10), 1e5);
    EXPECT_DOUBLE_EQ(steppedReadoutFrequency(9.9e9, 10, 1e5, 1e10), 1e10);
}

TEST(ReadoutLine, AtTwipsIsEmptyOutsideThePlotAndTheFrequencyAloneWithoutCurves) {
    const GraphFrame frame;
    EXPECT_EQ(readoutLineAtTwips(frame, {}, 500, 3000), "");
    EXPECT_EQ(readoutLineAtTwips(frame, {}, 2600, 3000), "f = 1 MHz");
    const std::vector<DrawnCurve> curves{curveOf({oneCapacitor}, 1, "run1.txt")};
    const std::string line = readoutLineAtTwips(frame, curves, 2600, 3000);
    // First the line must agree with the separate steps, then with a fixed text, so that an error
    // common to both paths still shows.
    EXPECT_EQ(line, readoutLine(readGraphAt(curves, 1e6)));
    EXPECT_EQ(line, "f = 1 MHz | Black (run1.txt): |Z| = 0.5096 ohm, nearest Min at 5.033 MHz "
                    "(0.006667 ohm)");
}

struct CurveNumberCase {
    int curveNumber;
    const char* colourName;
};

void PrintTo(const CurveNumberCase& c, std::ostream* out) {
    *out << "curve " << c.curveNumber;
}

class DrawnCurveColour : public testing::TestWithParam<CurveNumberCase> {};

TEST_P(DrawnCurveColour, IsTheLegendsColourName) {
    const DrawnCurve curve = drawnCurve(
        graph_test::completedRun(graph_test::listRunInputs("a.txt", "r.txt", 6, 9), {}, 0, {}),
        GetParam().curveNumber);
    EXPECT_EQ(curve.colourName, GetParam().colourName);
}

// Colours come round again after eight curves: 10 has the colour of 2, and 17 that of 1. Names are
// compared letter for letter.
INSTANTIATE_TEST_SUITE_P(Table, DrawnCurveColour,
                         testing::Values(CurveNumberCase{1, "Black"}, CurveNumberCase{2, "Red"},
                                         CurveNumberCase{8, "Turquise"}, CurveNumberCase{10, "Red"},
                                         CurveNumberCase{17, "Black"}));

TEST(DrawnCurve, NamesItsReportWithoutFolders) {
    // A backslash and a slash both end a folder name, whatever system the test runs on.
    RunInputs inputs = graph_test::listRunInputs("a.txt", "C:\\runs\\r.txt", 5, 8);
    const DrawnCurve curve = drawnCurve(graph_test::completedRun(inputs, {}, 0, {}), 3);
    EXPECT_EQ(curveLabel(curve), "Blue (r.txt)");
    inputs.reportFileName = "/home/a/out.txt";
    EXPECT_EQ(reportFileLeaf(drawnCurve(graph_test::completedRun(inputs, {}, 0, {}), 3)),
              "out.txt");
}

} // namespace
} // namespace bypass
