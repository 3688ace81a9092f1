/*
 * Checks the drawing of an impedance graph, from pure formulas up to pixels: the mapping of
 * frequency and impedance to twips, then the frame, the legend, the curve, its markers and the
 * target line. Drawing is judged either by reading pixels at computed places or by building the
 * expected picture on a second canvas and comparing images. The drawing functions share a
 * GraphFrame for geometry and curve colour, and the canvas for pen and foreground, so
 * drawgraphframe comes first: it sets the curve colour that the curve and markers then use.
 */
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"
#include "tests/graph/image_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace bypass {
namespace {

using graph_test::colourAt;
using graph_test::colourAtPixel;
using graph_test::columnsInRow;
using graph_test::countPixels;
using graph_test::inkBox;
using graph_test::name;
using graph_test::rowsInColumn;
using graph_test::sameInside;

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 128, 0);

// ---- Pure formulas -------------------------------------------------------

struct MappingCase {
    double frequency;
    double impedance;
    double x;
    double y;
};

class Mapping : public ::testing::TestWithParam<MappingCase> {};

// Both scales are logarithmic. A frequency decade is 1600 twips, counted from x = 1000 at 10^5 Hz,
// so 10^6 gives 2600; an impedance decade is 5200/7 twips, counted down from y = 800 at 100 ohm,
// so 1 ohm gives 800 + 2 * 742.857 = 2285.714. Values off the plot are mapped on past its edges
// and not clamped.
TEST_P(Mapping, PutsDecadesWhereTheFrameDrawsThem) {
    const MappingCase& c = GetParam();
    const GraphFrame frame;
    EXPECT_NEAR(mapFrequency(frame, c.frequency), c.x, 0.001);
    EXPECT_NEAR(mapImpedance(frame, c.impedance), c.y, 0.001);
}

INSTANTIATE_TEST_SUITE_P(
    GraphDrawing, Mapping,
    ::testing::Values(
        MappingCase{1e6, 1, 2600, 2285.714}, MappingCase{1e9, 0.001, 7400, 4514.286},
        MappingCase{1e5, 100, 1000, 800}, MappingCase{1e10, 0.00001, 9000, 6000},
        // Off the plot: below 10^5 Hz and above 100 ohm, past 10^10 Hz and below 10^-5 ohm.
        MappingCase{1e3, 1000, -2200, 57.143}, MappingCase{2e10, 1e-6, 9481.648, 6742.857}),
    [](const auto& info) { return "example" + std::to_string(info.index); });

TEST(GraphDrawing, FrameGeometryIsPutBackButTheCurveColourKept) {
    // Three geometry fields are spoiled, so the mapping below comes out right only if
    // setFrameGeometry restores them.
    GraphFrame frame;
    frame.plotLeft = 0;
    frame.twipsPerImpedanceDecade = 1;
    frame.firstFrequencyExponent = 0;
    frame.curveColour = blue;
    setFrameGeometry(frame);
    EXPECT_NEAR(mapFrequency(frame, 1e6), 2600, 0.001);
    EXPECT_NEAR(mapImpedance(frame, 1), 2285.714, 0.001);
    EXPECT_EQ(name(frame.curveColour), name(blue));
}

struct PaletteCase {
    int curveNumber;
    QColor colour;
    const char* legendText;
};

class Palette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(Palette, GivesEachCurveItsColourAndName) {
    const CurveStyle style = curveStyle(GetParam().curveNumber);
    EXPECT_EQ(name(style.colour), name(GetParam().colour));
    EXPECT_EQ(style.legendText, GetParam().legendText);
}

INSTANTIATE_TEST_SUITE_P(
    GraphDrawing, Palette,
    ::testing::Values(
        PaletteCase{1, QColor(0, 0, 0), "(Black)"}, PaletteCase{2, QColor(255, 0, 0), "(Red)"},
        PaletteCase{3, QColor(0, 0, 255), "(Blue)"}, PaletteCase{4, QColor(0, 255, 0), "(Green)"},
        PaletteCase{5, QColor(175, 0, 0), "(Maroon)"},
        PaletteCase{6, QColor(220, 100, 0), "(Orange)"},
        PaletteCase{7, QColor(200, 0, 200), "(Purple)"},
        PaletteCase{8, QColor(0, 200, 225), "(Turquise)"},
        // The colours come round once more, then every curve is black.
        PaletteCase{9, QColor(0, 0, 0), "(Black)"}, PaletteCase{10, QColor(255, 0, 0), "(Red)"},
        PaletteCase{16, QColor(0, 200, 225), "(Turquise)"},
        PaletteCase{17, QColor(0, 0, 0), "(Black)"}, PaletteCase{18, QColor(0, 0, 0), "(Black)"},
        PaletteCase{0, QColor(0, 0, 0), "(Black)"}),
    [](const auto& info) { return "curve" + std::to_string(info.param.curveNumber); });

struct LabelCase {
    int exponent;
    const char* text;
};

class DecadeLabel : public ::testing::TestWithParam<LabelCase> {};

// A number that is not negative keeps a blank where the minus would stand, so 5 gives "10^ 5 " and
// -5 gives "10^-5 ", both of the same length.
TEST_P(DecadeLabel, HasASignPlaceAndATrailingBlank) {
    EXPECT_EQ(decadeLabel(GetParam().exponent), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(GraphDrawing, DecadeLabel,
                         ::testing::Values(LabelCase{5, "10^ 5 "}, LabelCase{10, "10^ 10 "},
                                           LabelCase{0, "10^ 0 "}, LabelCase{2, "10^ 2 "},
                                           LabelCase{-1, "10^-1 "}, LabelCase{-5, "10^-5 "}),
                         [](const auto& info) {
                             // googletest takes only letters, digits and underscores in a test
                             // name and wants each name unique, so the sign is spelled out: -5
                             // becomes minus5 and 5 becomes plus5.
                             const int exponent = info.param.exponent;
                             return (exponent < 0 ? "minus" : "plus") +
                                    std::to_string(std::abs(exponent));
                         });

// ---- The frame ------------------------------------------------------------

// The frame of a first run, drawn over a foreground left coloured by an
// earlier run's markers.
class DrawnFrame : public ::testing::Test {
  protected:
    // If the frame relied on the foreground it found, the axes would come out blue and the colour
    // checks would fail.
    void SetUp() override {
        canvases.graph.setForeground(blue);
        drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 1, "run1.txt");
    }
    const QImage& graphImage() const { return canvases.graph.image(); }

    GraphCanvases canvases;
};

TEST_F(DrawnFrame, AxesRunAlongTheLeftAndBottomEdgesOnlyInBlack) {
    const QImage& image = graphImage();
    for (int row = Canvas::pixelY(800); row <= Canvas::pixelY(6000); ++row) {
        ASSERT_EQ(colourAtPixel(image, Canvas::pixelX(1000), row), name(black)) << row;
    }
    for (int column = Canvas::pixelX(1000); column <= Canvas::pixelX(9000); ++column) {
        ASSERT_EQ(colourAtPixel(image, column, Canvas::pixelY(6000)), name(black)) << column;
    }
    // Past the top major tick, the plot's top edge is empty, as is its right edge
    // above the last major tick.
    for (int column = Canvas::pixelX(1075) + 1; column <= Canvas::pixelX(9000) + 1; ++column) {
        ASSERT_EQ(colourAtPixel(image, column, Canvas::pixelY(800)), name(white)) << column;
    }
    // The right edge is read from one row above the plot down to the row before 5925, where the
    // last major tick of the frequency axis begins.
    for (int row = Canvas::pixelY(800) - 1; row < Canvas::pixelY(5925); ++row) {
        ASSERT_EQ(colourAtPixel(image, Canvas::pixelX(9000), row), name(white)) << row;
    }
    EXPECT_EQ(name(canvases.graph.foreground()), name(black));
}

TEST_F(DrawnFrame, MajorTicksReach75TwipsEitherSideOfTheAxis) {
    const QImage& image = graphImage();
    // x = 1000 is left out because the impedance axis runs up that column and the pixel above the
    // tick would be black. For the same reason the loop over y leaves out 6000.
    for (const double x : {2600.0, 4200.0, 5800.0, 7400.0, 9000.0}) {
        const int column = Canvas::pixelX(x);
        EXPECT_EQ(colourAtPixel(image, column, Canvas::pixelY(5925)), name(black)) << x;
        EXPECT_EQ(colourAtPixel(image, column, Canvas::pixelY(6075)), name(black)) << x;
        EXPECT_EQ(colourAtPixel(image, column, Canvas::pixelY(5925) - 1), name(white)) << x;
        EXPECT_EQ(colourAtPixel(image, column, Canvas::pixelY(6075) + 1), name(white)) << x;
    }
    for (const double y : {5257.143, 4514.286, 3771.429, 3028.571, 2285.714, 1542.857, 800.0}) {
        const int row = Canvas::pixelY(y);
        EXPECT_EQ(colourAtPixel(image, Canvas::pixelX(925), row), name(black)) << y;
        EXPECT_EQ(colourAtPixel(image, Canvas::pixelX(1075), row), name(black)) << y;
        EXPECT_EQ(colourAtPixel(image, Canvas::pixelX(925) - 1, row), name(white)) << y;
        EXPECT_EQ(colourAtPixel(image, Canvas::pixelX(1075) + 1, row), name(white)) << y;
    }
}

// Positions to the nearest tenth of a twip, so a tick may fall one pixel
// either side of the one they name.
void expectTicksAt(const std::vector<int>& drawn, const std::vector<double>& twips) {
    // The two lists are paired by index, so they must have the same length and run in the same
    // direction.
    ASSERT_EQ(drawn.size(), twips.size());
    for (std::size_t k = 0; k < twips.size(); ++k) {
        // Rows are converted with pixelX too, which counts on a pixel being as many twips high as
        // wide.
        EXPECT_LE(std::abs(drawn[k] - Canvas::pixelX(twips[k])), 1) << "tick at " << twips[k];
    }
}

// 1600 * log10(k) for k = 1 to 9, the places within one frequency decade: k = 2 gives 481.6 and k
// = 9 gives 1526.8.
const std::vector<double> minorFrequencyOffsets = {0,      481.6,  763.4,  963.3, 1118.4,
                                                   1245.0, 1352.2, 1444.9, 1526.8};
// The same for an impedance decade of 5200/7 twips, measured upwards: 742.857 * log10(2) = 223.6.
const std::vector<double> minorImpedanceOffsets = {0,     223.6, 354.4, 447.2, 519.2,
                                                   578.1, 627.8, 670.9, 708.9};

TEST_F(DrawnFrame, FrequencyTicksMarkEveryMultipleOfEachDecadeUpTo10GHz) {
    std::vector<double> minorAndMajor;
    for (int decade = 0; decade < 5; ++decade) {
        for (const double offset : minorFrequencyOffsets) {
            minorAndMajor.push_back(1000 + 1600 * decade + offset);
        }
    }
    minorAndMajor.push_back(9000);
    // Below the axis, inside the reach of the minor ticks, then beyond it.
    // The impedance labels lie left of x = 960.
    expectTicksAt(columnsInRow(graphImage(), Canvas::pixelY(6030), Canvas::pixelX(960), black),
                  minorAndMajor);
    expectTicksAt(columnsInRow(graphImage(), Canvas::pixelY(6060), Canvas::pixelX(960), black),
                  {1000, 2600, 4200, 5800, 7400, 9000});
}

TEST_F(DrawnFrame, ImpedanceTicksMarkEveryMultipleOfEachDecadeUpTo100Ohm) {
    std::vector<double> minorAndMajor;
    const double dy = 5200.0 / 7;
    // Both loops count down because a larger impedance lies higher and the rows are compared from
    // the top. The top decade gives j = 0 alone, the tick at 800; next comes 6000 - 6 * 742.857 -
    // 708.9 = 834.0, the tick for 90 ohm.
    for (int decade = 7; decade >= 0; --decade) {
        for (int j = 8; j >= 0; --j) {
            if (decade < 7 || j == 0) {
                minorAndMajor.push_back(6000 - decade * dy - minorImpedanceOffsets[j]);
            }
        }
    }
    // Rows top to bottom, between the "Impedance" caption and the labels' foot.
    const int fromRow = Canvas::pixelY(700);
    const int toRow = Canvas::pixelY(6100);
    expectTicksAt(rowsInColumn(graphImage(), Canvas::pixelX(970), fromRow, toRow, black),
                  minorAndMajor);
    // On this side of the axis the minor ticks have ended before x = 1060, so the eight decade
    // ticks are left.
    expectTicksAt(rowsInColumn(graphImage(), Canvas::pixelX(1060), fromRow, toRow, black),
                  {800, 1542.857, 2285.714, 3028.571, 3771.429, 4514.286, 5257.143, 6000});
}

struct TextCase {
    const char* what;
    const char* text;
    double x; // top-left corner, twips
    double y;
};

// WithParamInterface adds the parameter to a fixture that already has a base of its own, so each
// text is looked for on the same finished frame.
class FrameText : public DrawnFrame, public ::testing::WithParamInterface<TextCase> {};

// Each text matches the same text printed alone at its place, around its ink
// and a margin: right words, right place, nothing else drawn over it.
TEST_P(FrameText, StandsAtItsPlace) {
    const TextCase& c = GetParam();
    // The lone canvas has the size and bold font of the graph canvas, since a difference there
    // could shift or change the ink.
    Canvas alone(graphCanvasWidthTwips, graphCanvasHeightTwips, canvasFont(true));
    alone.moveTo(static_cast<float>(c.x), static_cast<float>(c.y));
    alone.printText(c.text);
    const QRect ink = inkBox(alone.image(), white);
    // A text that printed nothing would leave an empty box, and comparing nothing would prove
    // nothing.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(sameInside(graphImage(), alone.image(), ink.adjusted(-4, -4, 4, 4)));
}

// Corners follow the ticks: a frequency label starts 225 twips left of its tick, so 10^6 is at
// 2600 - 225 = 2375, and an impedance label 100 twips above its tick, so 1 ohm is at 2285.714 -
// 100 = 2185.714. The trailing blank of decadeLabel is left out here since it leaves no ink.
INSTANTIATE_TEST_SUITE_P(
    GraphDrawing, FrameText,
    ::testing::Values(
        TextCase{"f5", "10^ 5", 775, 6250}, TextCase{"f6", "10^ 6", 2375, 6250},
        TextCase{"f7", "10^ 7", 3975, 6250}, TextCase{"f8", "10^ 8", 5575, 6250},
        TextCase{"f9", "10^ 9", 7175, 6250}, TextCase{"f10", "10^ 10", 8775, 6250},
        TextCase{"zMinus5", "10^-5", 400, 5900}, TextCase{"zMinus4", "10^-4", 400, 5157.143},
        TextCase{"zMinus3", "10^-3", 400, 4414.286}, TextCase{"zMinus2", "10^-2", 400, 3671.429},
        TextCase{"zMinus1", "10^-1", 400, 2928.571}, TextCase{"z0", "10^ 0", 400, 2185.714},
        TextCase{"z1", "10^ 1", 400, 1442.857}, TextCase{"z2", "10^ 2", 400, 700},
        TextCase{"impedanceCaption", "Impedance", 400, 400},
        TextCase{"frequencyCaption", "Frequency          x = Capacitor Self-Resonant Frequencies",
                 4000, 6600},
        TextCase{"title", "Impedance Maximums and Minimums", 3500, 200}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- Legend ---------------------------------------------------------------

struct LegendCase {
    int curveNumber;
    // 150 + 250 * curveNumber, so curve 2 is at 650 and curve 16 at 4150.
    double rowY;
    QColor colour;
    const char* legendText;
};

class LegendRow : public ::testing::TestWithParam<LegendCase> {};

TEST_P(LegendRow, NamesTheOutputFileInTheCurveColourOnTheCurvesOwnLine) {
    const LegendCase& c = GetParam();
    GraphCanvases canvases;
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, c.curveNumber,
                   "C:\\runs\\bank 47µF.txt");

    Canvas expected(legendCanvasWidthTwips, legendCanvasHeightTwips, canvasFont(false));
    expected.moveTo(1000, 150);
    // The heading is printed before the foreground changes, so it stays black whatever colour the
    // curve has.
    expected.printText("Output files");
    expected.setForeground(c.colour);
    expected.moveTo(500, static_cast<float>(c.rowY));
    expected.printText(c.legendText);
    expected.moveTo(1500, static_cast<float>(c.rowY));
    expected.printText("C:\\runs\\bank 47µF.txt");
    // Guards against a canvas that prints nothing: two blank images would be equal.
    ASSERT_GT(countPixels(expected.image(), black), 0);

    EXPECT_TRUE(canvases.legend.image() == expected.image());
    EXPECT_EQ(name(canvases.frame.curveColour), name(c.colour));
    EXPECT_EQ(name(canvases.legend.foreground()), name(c.colour));
}

INSTANTIATE_TEST_SUITE_P(GraphDrawing, LegendRow,
                         ::testing::Values(LegendCase{1, 400, QColor(0, 0, 0), "(Black)"},
                                           LegendCase{2, 650, QColor(255, 0, 0), "(Red)"},
                                           LegendCase{8, 2150, QColor(0, 200, 225), "(Turquise)"},
                                           LegendCase{9, 2400, QColor(0, 0, 0), "(Black)"},
                                           LegendCase{16, 4150, QColor(0, 200, 225), "(Turquise)"},
                                           // Falls on the canvas's lower edge and is cut off.
                                           LegendCase{26, 6650, QColor(0, 0, 0), "(Black)"}),
                         [](const auto& info) {
                             return "curve" + std::to_string(info.param.curveNumber);
                         });

TEST(GraphDrawing, EachRunAddsALegendRowAndKeepsEarlierCurves) {
    GraphCanvases canvases;
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 2, "first.txt");
    beginCurve(canvases.frame, canvases.graph, 1e6, 1);
    // beginCurve takes the start and draws nothing, so the first point is handed to extendCurve as
    // well.
    extendCurve(canvases.frame, canvases.graph, 1e6, 1);
    extendCurve(canvases.frame, canvases.graph, 1e8, 0.01);
    markResonances(canvases.frame, canvases.graph, {2e6});
    // QImage copies share their pixels until one is painted on, so these two keep the state after
    // the first run while the canvases are drawn on further.
    const QImage firstRun = canvases.graph.image();
    const QImage firstLegend = canvases.legend.image();

    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 3, "second.txt");
    // Drawing the frame again changes nothing that the first run left.
    EXPECT_TRUE(canvases.graph.image() == firstRun);
    // The row of curve 3 begins at 150 + 750 = 900 twips; the heading and the row of curve 2, at
    // 650, lie above it and must not change.
    const int secondRowTop = Canvas::pixelY(150 + 250 * 3);
    const QRect aboveSecondRow(0, 0, firstLegend.width(), secondRowTop);
    EXPECT_TRUE(sameInside(canvases.legend.image(), firstLegend, aboveSecondRow));
    EXPECT_GT(countPixels(canvases.legend.image(), blue), 0) << "no row for the second run";
}

// ---- Curve, markers, target line -------------------------------------------

// A frame for curve 3, drawn in blue.
class ThirdRun : public ::testing::Test {
  protected:
    void SetUp() override {
        drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 3, "run3.txt");
    }
    GraphCanvases canvases;
};

TEST_F(ThirdRun, CurveRunsThroughTheMappedPointsInItsColour) {
    const QImage frameOnly = canvases.graph.image();
    beginCurve(canvases.frame, canvases.graph, 1e6, 1);
    EXPECT_TRUE(canvases.graph.image() == frameOnly) << "the first point drew something";

    extendCurve(canvases.frame, canvases.graph, 1e6, 1);
    extendCurve(canvases.frame, canvases.graph, 1e7, 0.1);
    extendCurve(canvases.frame, canvases.graph, 1e9, 0.001);
    EXPECT_EQ(colourAt(canvases.graph, 2600, 2285.714), name(blue));
    EXPECT_EQ(colourAt(canvases.graph, 4200, 3028.571), name(blue));
    EXPECT_EQ(colourAt(canvases.graph, 7400, 4514.286), name(blue));
    // Halfway along the second segment (10^8 Hz, 10^-2 ohm), a pixel either side.
    const QRect middle(Canvas::pixelX(5800) - 1, Canvas::pixelY(3771.429) - 1, 3, 3);
    EXPECT_GT(countPixels(canvases.graph.image().copy(middle), blue), 0);
    // The pen stays at the last point, from where a further extendCurve would go on.
    EXPECT_EQ(canvases.graph.penX(), 7400.0f);
    EXPECT_NEAR(canvases.graph.penY(), 4514.286, 0.001);
    // The curve takes its colour from the frame and leaves the foreground as it was, unlike
    // markResonances, which leaves it in the curve colour.
    EXPECT_EQ(name(canvases.graph.foreground()), name(black));
}

TEST_F(ThirdRun, ResonanceMarkersHangUnderTheAxisInTheCurveColour) {
    // 5.03 MHz lies below a sweep from 10^7 Hz; it is marked all the same.
    markResonances(canvases.frame, canvases.graph, {1e6, 5.03e6});
    EXPECT_EQ(name(canvases.graph.foreground()), name(blue));

    GraphCanvases expected;
    drawgraphframe(expected.frame, expected.graph, expected.legend, 3, "run3.txt");
    const QImage frameOnly = expected.graph.image();
    expected.graph.setForeground(blue);
    // Each marker is printed 30 twips left of its frequency, at y = 6030. For 5.03 MHz that
    // frequency lies at 1000 + 1600 * log10(5.03e6 / 1e5), about 3722.5.
    for (const double x : {2600.0, 1000 + 1600 * std::log10(50.3)}) {
        expected.graph.moveTo(static_cast<float>(x - 30), 6030);
        expected.graph.printText("x");
    }
    EXPECT_TRUE(canvases.graph.image() == expected.graph.image());
    // The markers do add ink, all of it below the axis.
    QRect added;
    // The changed pixels are gathered into one bounding box, so its top and left edges speak for
    // both markers.
    for (int y = 0; y < frameOnly.height(); ++y) {
        for (int x = 0; x < frameOnly.width(); ++x) {
            if (frameOnly.pixel(x, y) != canvases.graph.image().pixel(x, y)) {
                added |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(added.isEmpty());
    EXPECT_GT(added.top(), Canvas::pixelY(6000));
    EXPECT_GE(added.left(), Canvas::pixelX(2570));
}

struct TargetCase {
    double impedance;
    // Follows from the mapping: 0.05 ohm is 3.30103 decades below 100 ohm, and 800 + 3.30103 *
    // 742.857 = 3252.194.
    double y; // twips
};

class TargetLine : public ThirdRun, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetLine, CrossesThePlotAtTheMappedRowInTheForegroundColour) {
    // The line takes the foreground colour, whatever the curve colour is.
    canvases.graph.setForeground(green);
    drawTargetLine(canvases.frame, canvases.graph, GetParam().impedance);
    const QImage& image = canvases.graph.image();
    const int row = Canvas::pixelY(GetParam().y);
    for (int column = Canvas::pixelX(1000); column <= Canvas::pixelX(9000); ++column) {
        ASSERT_EQ(colourAtPixel(image, column, row), name(green)) << column;
    }
    // Just "not green" is asked here, because at 0.1 ohm a major tick crosses the row and the
    // pixel left of the axis is black.
    EXPECT_NE(colourAtPixel(image, Canvas::pixelX(1000) - 1, row), name(green));
    EXPECT_NE(colourAtPixel(image, Canvas::pixelX(9000) + 1, row), name(green));
    // Neither the frame nor curve 3 uses this green, so the count is the line's alone: one pixel
    // thick and as long as the plot is wide, both ends included.
    EXPECT_EQ(countPixels(image, green), Canvas::pixelX(9000) - Canvas::pixelX(1000) + 1);
}

INSTANTIATE_TEST_SUITE_P(GraphDrawing, TargetLine,
                         ::testing::Values(TargetCase{0.1, 3028.571}, TargetCase{0.05, 3252.194},
                                           // On the frequency axis, and on the plot's top edge.
                                           TargetCase{0.00001, 6000}, TargetCase{100, 800}),
                         [](const auto& info) { return "target" + std::to_string(info.index); });

} // namespace
} // namespace bypass
