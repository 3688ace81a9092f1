/*
 * Draws on a canvas the size of the graph window's client area and reads the result back pixel by
 * pixel. Positions are given in twips, and the same pixelX and pixelY that the first tests pin
 * down serve the later ones to find where ink should lie. Drawing works through a pen that lines
 * move to their end and text leaves where it was, so the order of calls within a test matters.
 * Colours are compared exactly, which works because lines are drawn without smoothing.
 */
#include "graph/canvas.h"
#include "graph/graph_canvases.h"
#include "tests/graph/image_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace bypass {
namespace {

using graph_test::colourAt;
using graph_test::colourAtPixel;
using graph_test::countPixels;
using graph_test::inkBox;
using graph_test::name;
using graph_test::sameInside;

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor gray(192, 192, 192);

// A canvas the size of the graph window's client area.
Canvas makeCanvas() {
    return Canvas(graphCanvasWidthTwips, graphCanvasHeightTwips, canvasFont(true));
}

// A position in twips and the pixel expected for it, used for the column and the row alike because
// both directions have one scale.
struct PixelCase {
    double twips;
    int pixel;
};

class TwipsToPixel : public ::testing::TestWithParam<PixelCase> {};

TEST_P(TwipsToPixel, PicksThePixelHoldingThePoint) {
    EXPECT_EQ(Canvas::pixelX(GetParam().twips), GetParam().pixel);
    EXPECT_EQ(Canvas::pixelY(GetParam().twips), GetParam().pixel);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// At 300 dots per inch a pixel is 1440 / 300 = 4.8 twips wide, so 1000 twips give 208.33 and pixel
// 208. Rounding goes down, not towards zero: -0.5 must give -1, or points just off the left edge
// would land in column 0. Infinities are held at a million pixels either way, which still fits an
// int.
INSTANTIATE_TEST_SUITE_P(Canvas, TwipsToPixel,
                         ::testing::Values(PixelCase{0, 0}, PixelCase{4.79, 0}, PixelCase{4.8, 1},
                                           PixelCase{1000, 208},
                                           PixelCase{6000, 1250}, // whole pixel, no round-down
                                           PixelCase{9509, 1981}, PixelCase{-0.5, -1},
                                           PixelCase{-4.8, -1}, PixelCase{infinity, 1000000},
                                           PixelCase{-infinity, -1000000}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The text in what becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
struct LineCase {
    const char* what;
    float x1, y1, x2, y2; // twips
};

class CanvasLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CanvasLine, IsOnePixelWideSolidAndHoldsBothEnds) {
    const LineCase& c = GetParam();
    Canvas canvas = makeCanvas();
    canvas.line(c.x1, c.y1, c.x2, c.y2, red);
    const QImage& image = canvas.image();
    // The steps are counted between pixels, not twips. The shallow case runs from column 541 to
    // 1541 and from row 476 to 940, so 1000 columns outweigh 464 rows and 1001 pixels are
    // expected.
    const int columns = std::abs(Canvas::pixelX(c.x2) - Canvas::pixelX(c.x1));
    const int rows = std::abs(Canvas::pixelY(c.y2) - Canvas::pixelY(c.y1));
    // Without smoothing a line has exactly one pixel per step along its longer
    // direction, all in the full colour, and nothing else changes.
    EXPECT_EQ(countPixels(image, red), std::max(columns, rows) + 1);
    // Every pixel not red must still be pure white; a single blended pixel at the line's edge
    // would make this count fall short.
    EXPECT_EQ(countPixels(image, white),
              image.width() * image.height() - std::max(columns, rows) - 1);
    EXPECT_EQ(colourAt(canvas, c.x1, c.y1), name(red));
    EXPECT_EQ(colourAt(canvas, c.x2, c.y2), name(red));
    EXPECT_EQ(canvas.penX(), c.x2);
    EXPECT_EQ(canvas.penY(), c.y2);
}

// The case of zero length must still ink one pixel. The last case is only 3 twips long across,
// less than a pixel's width, yet its ends fall in columns 541 and 542 and in rows 541 and 542, so
// two pixels are expected.
INSTANTIATE_TEST_SUITE_P(Canvas, CanvasLine,
                         ::testing::Values(LineCase{"horizontal", 1000, 6000, 9000, 6000},
                                           LineCase{"vertical", 1000, 800, 1000, 6000},
                                           LineCase{"shallow", 2600, 2285.714f, 7400, 4514.286f},
                                           LineCase{"steepBackwards", 5000, 7000, 4800, 100},
                                           LineCase{"zeroLength", 2600, 2285.714f, 2600, 2285.714f},
                                           LineCase{"withinOnePixel", 2600, 2600, 2603, 2602}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(Canvas, LineColourGivenWithTheLineLeavesTheForegroundAlone) {
    Canvas canvas = makeCanvas();
    canvas.setForeground(red);
    canvas.moveTo(1000, 1000);
    canvas.lineTo(3000, 1000, blue);
    EXPECT_EQ(name(canvas.foreground()), name(red));
    EXPECT_EQ(colourAt(canvas, 2000, 1000), name(blue));
    // Continues from where the blue line ended, in the foreground colour.
    canvas.lineTo(3000, 3000);
    EXPECT_EQ(colourAt(canvas, 3000, 2000), name(red));
    EXPECT_EQ(colourAt(canvas, 2000, 1000), name(blue));
}

// Three lines leave the canvas at the top, the bottom and the left. Each must be inked without a
// gap from its start, column or row 625, to the edge it crosses, so a far end may neither drop the
// line nor bend it.
TEST(Canvas, LinesTowardsFarOrInfinitePointsShowTheirPartOnTheCanvas) {
    Canvas canvas = makeCanvas();
    const float far = 1.0e30f;
    const float inf = std::numeric_limits<float>::infinity();
    canvas.line(1000, 3000, 1000, -far, red);
    canvas.line(2000, 3000, 2000, inf, red);
    canvas.line(3000, 3000, -inf, 3000, red);
    const QImage& image = canvas.image();
    for (int row = 0; row <= Canvas::pixelY(3000); ++row) {
        ASSERT_EQ(colourAtPixel(image, Canvas::pixelX(1000), row), name(red)) << row;
    }
    for (int row = Canvas::pixelY(3000); row < image.height(); ++row) {
        ASSERT_EQ(colourAtPixel(image, Canvas::pixelX(2000), row), name(red)) << row;
    }
    for (int column = 0; column <= Canvas::pixelX(3000); ++column) {
        ASSERT_EQ(colourAtPixel(image, column, Canvas::pixelY(3000)), name(red)) << column;
    }
}

// A NaN end still moves the pen, so the next line has a real end but no start and must draw
// nothing either. The pen is then set to NaN in both directions to put text through the same test.
TEST(Canvas, LineWithAnEndThatIsNotANumberDrawsNothing) {
    Canvas canvas = makeCanvas();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    canvas.moveTo(1000, 1000);
    canvas.lineTo(nan, 2000, red);
    EXPECT_TRUE(std::isnan(canvas.penX()));
    canvas.lineTo(3000, 3000, red); // from the lost pen
    canvas.moveTo(nan, nan);
    canvas.printText("x");
    EXPECT_EQ(countPixels(canvas.image(), white), canvas.image().width() * canvas.image().height());
}

// The pen marks the top left corner of the text's line box, not its baseline. That is why the
// letter is looked for to the right of column 416 and below row 625.
TEST(Canvas, TextHangsFromThePenAtItsPointSizeWithoutABackgroundBox) {
    Canvas canvas = makeCanvas();
    const int penColumn = Canvas::pixelX(2000);
    const int penRow = Canvas::pixelY(3000);
    // A black line through the top of the text's line box, above the capitals.
    canvas.line(1900, 3000, 3000, 3000, black);
    canvas.setForeground(blue);
    canvas.moveTo(2000, 3000);
    canvas.printText("H");

    EXPECT_EQ(canvas.penX(), 2000.0f);
    EXPECT_EQ(canvas.penY(), 3000.0f);
    for (int column = penColumn; column <= penColumn + 20; ++column) {
        EXPECT_EQ(colourAtPixel(canvas.image(), column, penRow), name(black))
            << "text painted a background at column " << column;
    }

    // Take the line away again to see the letter alone.
    canvas.line(1900, 3000, 3000, 3000, white);
    // With the black line painted over in the background colour, the box around everything not
    // white is the letter's own.
    const QRect ink = inkBox(canvas.image(), white);
    EXPECT_GE(ink.left(), penColumn);
    EXPECT_LE(ink.left(), penColumn + 6);
    // Above the capitals lies only the font's internal leading.
    EXPECT_GT(ink.top(), penRow);
    EXPECT_LE(ink.top(), penRow + 12);
    // 8.25 points at 300 dots per inch is 34 pixels to the em; a capital is
    // about three quarters of that.
    EXPECT_GE(ink.height(), 22);
    EXPECT_LE(ink.height(), 28);
    EXPECT_GT(countPixels(canvas.image(), blue), 100) << "no fully inked pixel in the letter";
}

// A QImage shares its pixels with its copies until one of them is written to. The snapshot must
// therefore keep its content while the canvas is drawn on further.
TEST(Canvas, KeepsEverythingDrawnAndHandsOutSnapshots) {
    Canvas canvas = makeCanvas();
    canvas.line(1000, 1000, 5000, 1000, red);
    canvas.moveTo(1000, 2000);
    canvas.printText("Output files");
    const QImage snapshot = canvas.image();

    canvas.line(1000, 4000, 5000, 4000, blue);
    canvas.setForeground(red);
    canvas.moveTo(6000, 5000);
    canvas.printText("x");

    EXPECT_EQ(colourAt(canvas, 3000, 1000), name(red));
    EXPECT_EQ(colourAt(canvas, 3000, 4000), name(blue));
    // Rows 0 to 624 hold the first line, at row 208, and the first text, from row 416. The later
    // drawing starts at row 833, so nothing in this part may differ.
    const QRect upperPart(0, 0, snapshot.width(), Canvas::pixelY(3000));
    EXPECT_TRUE(sameInside(canvas.image(), snapshot, upperPart)) << "later drawing disturbed it";
    // The copy handed out before holds the line and the text, and nothing later.
    const QRect snapshotInk = inkBox(snapshot, white);
    EXPECT_GT(snapshotInk.bottom(), Canvas::pixelY(2000));
    EXPECT_LT(snapshotInk.bottom(), Canvas::pixelY(3000));
}

TEST(Canvas, ClearErasesToTheBackgroundAndPutsThePenHome) {
    Canvas canvas = makeCanvas();
    // The background is set before drawing because setting it erases the canvas, which would leave
    // clear() nothing to do.
    canvas.setBackground(gray);
    canvas.line(1000, 1000, 5000, 3000, red);
    canvas.moveTo(2000, 2000);
    canvas.printText("Impedance");
    canvas.clear();
    EXPECT_EQ(canvas.penX(), 0.0f);
    EXPECT_EQ(canvas.penY(), 0.0f);
    EXPECT_EQ(countPixels(canvas.image(), gray), canvas.image().width() * canvas.image().height());
    // Drawing goes on as before on the cleared canvas.
    canvas.lineTo(480, 0, red);
    // The line starts from the pen's home at 0, 0 and ends in column 100, so 101 red pixels also
    // show that the pen really went back.
    EXPECT_EQ(countPixels(canvas.image(), red), Canvas::pixelX(480) + 1);
}

// Unlike clear(), a change of background leaves the pen at the end of the last line, here 5000
// twips across.
TEST(Canvas, NewBackgroundErasesTheDrawingButKeepsThePenAndForeground) {
    Canvas canvas = makeCanvas();
    canvas.setForeground(blue);
    canvas.line(1000, 1000, 5000, 3000);
    canvas.setBackground(gray);
    EXPECT_EQ(name(canvas.background()), name(gray));
    EXPECT_EQ(name(canvas.foreground()), name(blue));
    EXPECT_EQ(canvas.penX(), 5000.0f);
    EXPECT_EQ(countPixels(canvas.image(), gray), canvas.image().width() * canvas.image().height());
    canvas.setBackground(white);
    EXPECT_EQ(countPixels(canvas.image(), white), canvas.image().width() * canvas.image().height());
}

} // namespace
} // namespace bypass
