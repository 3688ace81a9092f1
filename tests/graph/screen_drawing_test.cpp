#include "graph/canvas.h"
#include "graph/exact_size_font.h"
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"
#include "graph/screen_drawing.h"
#include "tests/graph/image_checks.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace bypass {
namespace {

using graph_test::inkBox;

const QColor white(255, 255, 255);
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);
const QColor turquoise(0, 200, 225);

// A device pixel of the screen picture that shows a point of the canvas.
QPoint devicePixel(const QImage& picture, double xTwips, double yTwips, double dotsPerInch) {
    const double scale = dotsPerInch * picture.devicePixelRatio() / twipsPerInch;
    return QPoint(static_cast<int>(std::floor(xTwips * scale)),
                  static_cast<int>(std::floor(yTwips * scale)));
}

bool isDark(QColor c) {
    return c.red() < 96 && c.green() < 96 && c.blue() < 96;
}

// A red and a green curve crossing: shrinking the print canvas by keeping
// the darkest value of each channel made the crossing black.
TEST(ScreenDrawing, CrossingCurvesKeepTheirColoursWithTheLaterOnTop) {
    GraphCanvases canvases;
    for (const int curve : {2, 4}) { // red, then green
        drawgraphframe(canvases.frame, canvases.graph, canvases.legend, curve, "run.txt");
        const bool rising = curve == 4;
        beginCurve(canvases.frame, canvases.graph, 1e6, rising ? 0.001 : 1);
        for (int i = 0; i <= 3000; ++i) {
            const double f = std::pow(10.0, 6 + i / 1000.0);
            const double z =
                rising ? 0.001 * std::pow(10.0, i / 1000.0) : std::pow(10.0, -i / 1000.0);
            extendCurve(canvases.frame, canvases.graph, f, z);
        }
    }
    const QImage screen = renderForScreen(canvases.graph, 96, 1);
    // They cross at 10^7.5 Hz, 0.0316 ohm.
    const QPoint crossing = devicePixel(screen, mapFrequency(canvases.frame, std::pow(10.0, 7.5)),
                                        mapImpedance(canvases.frame, std::pow(10.0, -1.5)), 96);
    int redPixels = 0, greenPixels = 0;
    for (int y = crossing.y() - 6; y <= crossing.y() + 6; ++y) {
        for (int x = crossing.x() - 6; x <= crossing.x() + 6; ++x) {
            const QColor c = screen.pixelColor(x, y);
            EXPECT_FALSE(isDark(c)) << "at " << x << "," << y << ": " << c.name().toStdString();
            redPixels += c == red ? 1 : 0;
            greenPixels += c == green ? 1 : 0;
        }
    }
    EXPECT_GT(redPixels, 6);
    EXPECT_GT(greenPixels, 6);
    // Green, drawn later, is on top where they meet.
    EXPECT_EQ(screen.pixelColor(crossing).name(), green.name());
}

struct ScreenCase {
    const char* what;
    double dotsPerInch;
    double devicePixelRatio;
};

class ThinLines : public ::testing::TestWithParam<ScreenCase> {};

// Pale curves (green, turquoise) must show in their full colour, one device
// pixel wide at least, on every column they cross.
TEST_P(ThinLines, ShowInTheirFullColourAtLeastOneDevicePixelWide) {
    const ScreenCase& c = GetParam();
    Canvas canvas(graphCanvasWidthTwips, graphCanvasHeightTwips, canvasFont(true));
    canvas.line(1000, 3000, 9000, 3500, turquoise);
    canvas.line(5000, 800, 5000, 6000, green);
    const QImage screen = renderForScreen(canvas, c.dotsPerInch, c.devicePixelRatio);
    const QPoint from = devicePixel(screen, 1000, 3000, c.dotsPerInch);
    const QPoint to = devicePixel(screen, 9000, 3500, c.dotsPerInch);
    const int crossing = devicePixel(screen, 5000, 0, c.dotsPerInch).x();
    for (int x = from.x() + 1; x < to.x(); ++x) {
        if (std::abs(x - crossing) <= 1) {
            continue; // under the green line, drawn later
        }
        bool found = false;
        for (int y = from.y() - 2; y <= to.y() + 2 && !found; ++y) {
            found = screen.pixelColor(x, y) == turquoise;
        }
        ASSERT_TRUE(found) << "column " << x;
    }
    const QPoint top = devicePixel(screen, 5000, 900, c.dotsPerInch);
    const QPoint bottom = devicePixel(screen, 5000, 5900, c.dotsPerInch);
    for (int y = top.y(); y <= bottom.y(); ++y) {
        bool found = false;
        for (int x = top.x() - 2; x <= top.x() + 2 && !found; ++x) {
            found = screen.pixelColor(x, y) == green;
        }
        ASSERT_TRUE(found) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenDrawing, ThinLines,
                         ::testing::Values(ScreenCase{"At96Dpi", 96, 1},
                                           ScreenCase{"At144Dpi", 144, 1},
                                           ScreenCase{"At96DpiScaledTwice", 96, 2}),
                         [](const auto& info) { return std::string(info.param.what); });

// The same words drawn alone by the toolkit, smoothed, at the font's point size
// on a screen of dotsPerInch, with their line box's top-left corner at topLeft
// (device pixels).
QImage textAlone(QSize size, const QFont& font, double dotsPerInch, QPointF topLeft,
                 const QString& text) {
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMetre = static_cast<int>(std::lround(dotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(topLeft + QPointF(0, QFontMetricsF(font, &image).ascent()), text);
    painter.end();
    return image;
}

// Mean difference per channel, 0 to 255, between two pictures inside box.
double meanDifference(const QImage& a, const QImage& b, QRect box) {
    double sum = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    }
    return sum / (3.0 * box.width() * box.height());
}

struct TextCase {
    const char* what;
    bool onGraph;
    const char* text;
    double x, y; // twips
};

class ScreenText : public ::testing::TestWithParam<TextCase> {};

// At 96 dots per inch the letters must be the font's own, smoothed, as any
// program draws them, and not blots shrunk from the print canvas (where
// "Maximums" read "Maxdmums"); the frame of three runs, printed three times
// over, no darker than once.
TEST_P(ScreenText, ReadsAsTheSameTextDrawnAloneAt96Dpi) {
    const TextCase& c = GetParam();
    GraphCanvases canvases;
    for (const int curve : {1, 2, 3}) {
        drawgraphframe(canvases.frame, canvases.graph, canvases.legend, curve, "run.txt");
    }
    const Canvas& canvas = c.onGraph ? canvases.graph : canvases.legend;
    const QImage screen = renderForScreen(canvas, 96, 1);
    const QPointF topLeft(c.x * 96 / twipsPerInch, c.y * 96 / twipsPerInch);
    const QImage alone =
        textAlone(screen.size(), canvas.font(), 96, topLeft, QString::fromUtf8(c.text));
    const QRect ink = inkBox(alone, white);
    ASSERT_FALSE(ink.isEmpty());
    ASSERT_GT(ink.width(), 20);
    const QRect around = ink.adjusted(-2, -2, 2, 2);
    EXPECT_LT(meanDifference(screen, alone, around), 4.0);
    EXPECT_EQ(inkBox(screen.copy(around), white).size(), ink.size());
}

INSTANTIATE_TEST_SUITE_P(
    ScreenDrawing, ScreenText,
    ::testing::Values(TextCase{"Title", true, "Impedance Maximums and Minimums", 3500, 200},
                      TextCase{"Caption", true, "Impedance", 400, 400},
                      TextCase{"LegendHeading", false, "Output files", 1000, 150},
                      TextCase{"LegendRow", false, "(Black)", 500, 400}),
    [](const auto& info) { return std::string(info.param.what); });

// 8.25 points are 34.375 pixels at 300 dots per inch; drawn at a whole 34
// pixels the text came out at 8.16 points.
TEST(CanvasText, IsDrawnAtTheFontsExactPointSize) {
    const QString title = QStringLiteral("Impedance Maximums and Minimums");
    Canvas canvas(graphCanvasWidthTwips, graphCanvasHeightTwips, canvasFont(true));
    canvas.moveTo(500, 500);
    canvas.printText(title.toStdString());
    const QRect ink = inkBox(canvas.image(), white);

    QFont large = canvasFont(true);
    large.setPixelSize(34375);
    const double exactWidth = QFontMetricsF(large).tightBoundingRect(title).width() / 1000;
    large.setPixelSize(34000);
    const double roundedWidth = QFontMetricsF(large).tightBoundingRect(title).width() / 1000;
    ASSERT_GT(exactWidth - roundedWidth, 5);
    EXPECT_NEAR(ink.width(), exactWidth, 2.0);
}

TEST(ExactSizeFont, MeasuresAtFractionalSizes) {
    const QString text =
        QStringLiteral("Frequency          x = Capacitor Self-Resonant Frequencies");
    QFont large = canvasFont(false);
    large.setPixelSize(16500);
    const double expected = QFontMetricsF(large).horizontalAdvance(text) / 1000;
    const ExactSizeFont font(canvasFont(false), 16.5);
    EXPECT_NEAR(font.horizontalAdvance(text), expected, 0.5);
    const ExactSizeFont whole(canvasFont(false), 11);
    large.setPixelSize(11);
    EXPECT_DOUBLE_EQ(whole.horizontalAdvance(text), QFontMetricsF(large).horizontalAdvance(text));
}

TEST(ScreenDrawing, CutsLongTextsInTheMiddleAtTheRightEdgeAndSaysWhich) {
    Canvas legend(legendCanvasWidthTwips, legendCanvasHeightTwips, canvasFont(false));
    const QString longName = QStringLiteral("/home/designer/projects/board-rev-c/power/decoupling/"
                                            "vcore-bank-final-after-review-with-layout.txt");
    legend.moveTo(1500, 400);
    legend.printText(longName.toStdString());
    legend.moveTo(1500, 650);
    legend.printText("short.txt");

    const double rightEdge = 6615;
    ScreenDrawing how;
    how.textRightEdgeTwips = rightEdge;
    QImage screen(456, 445, QImage::Format_RGB32);
    QPainter painter(&screen);
    const std::vector<ElidedText> elided = paintForScreen(painter, legend, how);
    painter.end();

    ASSERT_EQ(elided.size(), 1u);
    EXPECT_EQ(elided[0].fullText, longName);
    const double edge = rightEdge * how.pixelsPerTwip;
    EXPECT_LE(elided[0].box.right(), edge + 0.01);
    EXPECT_GT(elided[0].box.right(), edge - 30);
    EXPECT_NEAR(elided[0].box.left(), 100, 0.01);
    // Nothing is drawn past the edge on the long name's row.
    const QRect beyond(static_cast<int>(std::ceil(edge)) + 1, 26, 12, 14);
    EXPECT_TRUE(inkBox(screen.copy(beyond), white).isEmpty());
    // Both ends of the name show.
    const QRect row(100, 26, static_cast<int>(edge) - 100, 14);
    const QRect ink = inkBox(screen.copy(row), white);
    EXPECT_LT(ink.left(), 3);
    EXPECT_GT(ink.right(), row.width() - 30);
}

TEST(ScreenDrawing, ShowsTheImageWhenTheDisplayListGaveUp) {
    Canvas canvas(2000, 2000, canvasFont(false));
    canvas.setBackground(QColor(210, 210, 210));
    // More segments than the list keeps, none continuing the last.
    for (int i = 0; i <= static_cast<int>(DisplayList::defaultLimit); ++i) {
        canvas.pixelLine(QPoint(i % 400, 0), QPoint(i % 400 + 1, 1 + (i % 2)), red);
    }
    canvas.line(0, 1000, 1999, 1000, red);
    ASSERT_TRUE(canvas.displayList().overflowed());
    const QImage screen = renderForScreen(canvas, 144, 1);
    // The line at 1000 twips is near the 100th screen row, averaged down from
    // the image into a red tint.
    bool found = false;
    for (int y = 98; y <= 102; ++y) {
        const QColor c = screen.pixelColor(100, y);
        found = found || c.red() > c.green() + 40;
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(screen.pixelColor(100, 150), QColor(210, 210, 210));
}

} // namespace
} // namespace bypass
