/*
 * Paints a PrintPage into an image at a printer-like resolution and judges the result by its
 * pixels. Most tests draw on a GraphCanvases, let fill() take the pictures and comments into the
 * page, paint it through render(), and then count or bound the pixels of one colour or of ink.
 * Positions are given in twips and turned into pixels by the shared page object, which also sizes
 * the image, so drawing and checking use the same scale.
 */
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"
#include "graph/print_page.h"
#include "tests/graph/print_checks.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

using print_test::boundingBox;
using print_test::countPixels;
using print_test::isCurveRed;
using print_test::isInk;
using print_test::PagePixels;

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor gray(210, 210, 210);

// Four twips a pixel: a printer's resolution, finer than the canvases', so
// every canvas pixel shows.
constexpr int twipsPerPagePixel = 4;
// 1440 twips an inch over 4 gives 360 dots per inch. The twips per pixel must divide 1440 evenly,
// or the image's resolution would no longer match the scale used for the checks.
constexpr int pageDotsPerInch = 1440 / twipsPerPagePixel;
const PagePixels page(pageDotsPerInch);

QImage render(const PrintPage& printPage) {
    QImage image(page.x(PrintPage::widthTwips), page.y(PrintPage::heightTwips),
                 QImage::Format_RGB32);
    // QImage keeps its resolution per metre: 360 / 0.0254 rounds to 14173. It has to be set before
    // the painter starts, because font sizes in points follow from it; 8.25 points become about 41
    // pixels.
    const int dotsPerMetre = static_cast<int>(std::lround(pageDotsPerInch / 0.0254));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::black); // the page must paint its own white
    QPainter painter(&image);
    printPage.paint(painter);
    painter.end();
    return image;
}

QImage renderFilled(const GraphCanvases& canvases, const QString& comments) {
    PrintPage printPage;
    printPage.fill(canvases, comments);
    return render(printPage);
}

// A full-width line on the canvas at y, so that any part of it that shows is found.
void drawRow(Canvas& canvas, float y, QColor colour) {
    // The canvas spans 0 to its width less one, so this ends on its last twip.
    canvas.line(0, y, static_cast<float>(canvas.widthTwips() - 1), y, colour);
}

struct CutCase {
    const char* what;
    bool onGraph; // else on the legend
    // Measured from the top of the canvas; the test adds the top of the box to get the place on
    // the page.
    float yTwips;
    bool shown;
};

class PrintPageImage : public ::testing::TestWithParam<CutCase> {};

TEST_P(PrintPageImage, ShowsTheCanvasFromItsTopDownToTheBoxsLowerEdge) {
    const CutCase& c = GetParam();
    GraphCanvases canvases;
    drawRow(c.onGraph ? canvases.graph : canvases.legend, c.yTwips, red);
    const QImage image = renderFilled(canvases, QString());
    const QRect box = c.onGraph ? PrintPage::graphBox : PrintPage::legendBox;
    // For the graph at 6820 twips this is 1440 + 6820 = 8260 twips, page row 2065.
    const int row = page.y(box.top() + c.yTwips);
    // Counted over the whole page, so a line that should be cut is also caught if it turns up in
    // another box.
    const int redPixels = countPixels(image, image.rect(), isCurveRed);
    if (c.shown) {
        // Width of the canvas in page pixels, about 2377 for the graph. Nine tenths of it must be
        // red within one row of the expected place, which allows for rounding.
        const int canvasWidth = page.x(c.onGraph ? 9510 : 6840);
        EXPECT_GT(countPixels(image, QRect(0, row - 1, image.width(), 3), isCurveRed),
                  canvasWidth * 9 / 10);
    } else {
        EXPECT_EQ(redPixels, 0);
    }
}

// The values come in pairs 50 twips apart around each lower edge, 6820 and 6870 on the graph, 2380
// and 2430 on the legend, which pins each cut to within about 12 page pixels.
INSTANTIATE_TEST_SUITE_P(PrintPage, PrintPageImage,
                         ::testing::Values(CutCase{"GraphTop", true, 0, true},
                                           CutCase{"GraphAboveCut", true, 6820, true},
                                           CutCase{"GraphBelowCut", true, 6870, false},
                                           CutCase{"GraphButtonRow", true, 7200, false},
                                           CutCase{"LegendRow8", false, 2150, true},
                                           // The comments box covers the legend's lowest 15 twips.
                                           CutCase{"LegendAboveComments", false, 2380, true},
                                           CutCase{"LegendBelowCut", false, 2430, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(PrintPage, PlacesTheGraphImageAtItsOwnScaleWithItsFullWidth) {
    GraphCanvases canvases;
    // Marks at the canvas's left and right ends and at a known place inside.
    canvases.graph.line(0, 0, 0, 6000, red);
    // With the box's corner at 120, 1440 this mark belongs at 9625 twips, about pixel 2406. One
    // pixel of tolerance over that width leaves no room for a wrong scale. The marks stop at 6000
    // twips, above the cut, so their lower ends show too.
    canvases.graph.line(9505, 0, 9505, 6000, red);
    canvases.graph.line(0, 3000, 9505, 3000, red);
    const QImage image = renderFilled(canvases, QString());
    const QRect marks = boundingBox(image, isCurveRed);
    EXPECT_NEAR(marks.left(), page.x(120), 1);
    EXPECT_NEAR(marks.right(), page.x(120 + 9505), 1);
    EXPECT_NEAR(marks.top(), page.y(1440), 1);
    EXPECT_NEAR(marks.bottom(), page.y(1440 + 6000), 1);
    EXPECT_GT(countPixels(image, QRect(0, page.y(1440 + 3000), image.width(), 1), isCurveRed),
              page.x(9000));
}

TEST(PrintPage, PrintsGrayCanvasesWithTheirGrayAndLeavesTheRestOfEachBoxWhite) {
    GraphCanvases canvases;
    canvases.graph.setBackground(gray);
    canvases.legend.setBackground(gray);
    const QImage image = renderFilled(canvases, QString());
    const auto isGray = [](QColor c) { return c == QColor(210, 210, 210); };
    EXPECT_TRUE(isGray(image.pixelColor(page.x(120 + 5000), page.y(1440 + 3000))));
    EXPECT_TRUE(isGray(image.pixelColor(page.x(120 + 5000), page.y(8280 + 1200))));
    // The boxes are wider than the canvases.
    EXPECT_TRUE(print_test::isPaper(image.pixelColor(page.x(120 + 9700), page.y(1440 + 3000))));
    // 7000 twips is past the legend canvas's 6840 but still inside its box.
    EXPECT_TRUE(print_test::isPaper(image.pixelColor(page.x(120 + 7000), page.y(8280 + 1200))));
}

TEST(PrintPage, CentresTheTitleInItsBox) {
    const QImage image = renderFilled(GraphCanvases{}, QString());
    const QRect title = page.rect(PrintPage::titleBox);
    // The title is cut out first so that no other ink counts, then the result is moved back to
    // page coordinates to compare the centres.
    const QRect ink = boundingBox(image.copy(title), isInk).translated(title.topLeft());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), title.center().x(), 3);
    // 24 points bold is far too wide for one line in the box, so it takes two.
    EXPECT_GT(ink.height(), page.y(700));
    // Equal counts mean that the strip above the graph holds no ink outside the title's box. No
    // logo is set here, so its place must stay bare.
    EXPECT_EQ(countPixels(image, QRect(0, 0, image.width(), page.y(1440)), isInk),
              countPixels(image, title, isInk));
}

TEST(PrintPage, DrawsTheLogoInSixteenColoursAtTheTopLeftOfItsBoxAtFifteenTwipsAPixel) {
    QImage logo(175, 66, QImage::Format_RGB32);
    logo.fill(Qt::white);
    logo.setPixelColor(0, 0, red);
    logo.setPixelColor(174, 65, blue);
    logo.setPixelColor(100, 30, QColor(250, 120, 10));
    // fill() is not called, so the page must also paint with nothing but a logo.
    PrintPage printPage;
    printPage.setLogo(logo);
    const QImage image = render(printPage);
    const auto logoPixel = [&image](int x, int y) {
        // Adding 7 twips aims at the middle of a 15-twip logo pixel, away from its edges. Logo
        // pixel (174, 65) is read at 3097, 1102 twips.
        return image.pixelColor(page.x(480 + x * 15 + 7), page.y(120 + y * 15 + 7));
    };
    // Pure red and blue belong to the sixteen colours, so they must come through unchanged.
    EXPECT_EQ(logoPixel(0, 0), red);
    EXPECT_EQ(logoPixel(174, 65), blue);
    // An orange no sixteen-colour bitmap holds comes out as one of its colours.
    const QColor orange = logoPixel(100, 30);
    for (const int channel : {orange.red(), orange.green(), orange.blue()}) {
        EXPECT_TRUE(channel == 0 || channel == 128 || channel == 192 || channel == 255)
            << orange.name().toStdString();
    }
}

// Ink found in the comments box, as a rectangle in twips from the box's corner.
QRect commentsInk(const QImage& image) {
    const QRect box = page.rect(PrintPage::commentsBox);
    const QRect ink = boundingBox(image.copy(box), isInk);
    // The copied piece starts at the box's corner, so scaling by 4 is enough: ink from pixel 3, 10
    // pixels wide, becomes 12 twips and 40 twips.
    return QRect(ink.left() * twipsPerPagePixel, ink.top() * twipsPerPagePixel,
                 ink.width() * twipsPerPagePixel, ink.height() * twipsPerPagePixel);
}

TEST(PrintPage, PrintsCommentsAloneAsOneLineWhenThereAreNone) {
    const QImage image = renderFilled(GraphCanvases{}, QString());
    const QRect ink = commentsInk(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.top(), 60);
    EXPECT_LT(ink.height(), 250);    // one line of 8.25 points
    // A point is 20 twips, so 8.25 points are 165 twips. Letters are on average narrower than the
    // font's size, which makes nine times 165 an upper limit.
    EXPECT_LT(ink.width(), 9 * 165); // "Comments:", nine characters
}

TEST(PrintPage, WrapsALongLineAtTheBoxsWidth) {
    // 400 letters without a space, so the text has to be broken inside a word.
    const QImage image = renderFilled(GraphCanvases{}, QString(400, QLatin1Char('W')));
    const QRect ink = commentsInk(image);
    EXPECT_LE(ink.right(), PrintPage::commentsBox.width());
    // The gap of 300 twips leaves room for one more W that did not fit.
    EXPECT_GT(ink.right(), PrintPage::commentsBox.width() - 300);
    // "Comments:" and at least three lines of W.
    EXPECT_GT(ink.height(), 3 * 165);
    // QRect::right() is the last twip inside the box, so adding 1 starts the strip just outside
    // it.
    const QRect right(page.x(PrintPage::commentsBox.right() + 1), 0, 100, image.height());
    EXPECT_EQ(countPixels(image, right, isInk), 0);
}

TEST(PrintPage, CutsTheCommentsAtTheBoxsLowerEdge) {
    QStringList lines;
    for (int i = 1; i <= 100; ++i) {
        lines << QStringLiteral("comment line %1").arg(i);
    }
    const QImage image = renderFilled(GraphCanvases{}, lines.join(QStringLiteral("\r\n")));
    const QRect ink = commentsInk(image);
    // Lines go down to the last one that fits whole, and none below the box.
    EXPECT_LE(ink.bottom(), PrintPage::commentsBox.height());
    // A line is less than 250 twips high, so a box filled to its last whole line ends within one
    // line of the edge. The second 250 allows for blank space around the letters.
    EXPECT_GT(ink.bottom(), PrintPage::commentsBox.height() - 2 * 250);
    const QRect below(0, page.y(PrintPage::commentsBox.bottom() + 1), image.width(),
                      image.height());
    EXPECT_EQ(countPixels(image, below, isInk), 0);
}

// fill() takes a snapshot: the blue line drawn after it stays out of the page until the next
// fill(), which replaces both picture and comments. The heading ends in "\r\n" even when no
// comments follow, while line breaks inside the comments are kept as given.
TEST(PrintPage, FillTakesTheCanvasesAsTheyAreNowAndTheCommentsAfterTheirHeading) {
    GraphCanvases canvases;
    drawRow(canvases.graph, 1000, red);
    PrintPage printPage;
    printPage.fill(canvases, QStringLiteral("two\nlines"));
    drawRow(canvases.graph, 2000, blue);
    EXPECT_EQ(printPage.comments().toStdString(), "Comments:\r\ntwo\nlines");
    EXPECT_EQ(printPage.graphImage().pixelColor(10, Canvas::pixelY(1000)), red);
    EXPECT_EQ(printPage.graphImage().pixelColor(10, Canvas::pixelY(2000)), QColor(Qt::white));
    printPage.fill(canvases, QString());
    EXPECT_EQ(printPage.graphImage().pixelColor(10, Canvas::pixelY(2000)), blue);
    EXPECT_EQ(printPage.comments().toStdString(), "Comments:\r\n");
}

// A dark desktop theme colours the windows, never the paper.
TEST(PrintPage, PrintsBlackOnWhiteUnderADarkTheme) {
    // The palette belongs to the whole application, so it is put back as soon as the image exists
    // and cannot colour the tests that run afterwards.
    const QPalette before = QApplication::palette();
    QPalette dark;
    const QColor darkBase(30, 30, 35);
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        dark.setColor(role, darkBase);
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, QColor(230, 230, 230));
    }
    // Set before the canvases and the page are made, so that colours picked up at construction
    // would show as well as those picked up while painting.
    QApplication::setPalette(dark);
    GraphCanvases canvases;
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 1, "run1.txt");
    const QImage image = renderFilled(canvases, QStringLiteral("dark theme"));
    QApplication::setPalette(before);

    // Background: every pixel of the page that is not ink is white paper.
    const int pagePixels = image.width() * image.height();
    const int paper = countPixels(image, image.rect(), print_test::isPaper);
    EXPECT_GT(paper, pagePixels * 9 / 10);
    // Searches the whole page, graph and legend included, for the theme's exact background colour.
    EXPECT_EQ(countPixels(image, image.rect(), [&](QColor c) { return c == darkBase; }), 0);
    for (const QRect& box : {PrintPage::titleBox, PrintPage::commentsBox}) {
        const QRect pixels = page.rect(box);
        // Two pixels in from opposite corners, where the box's own background shows and no letter
        // reaches.
        EXPECT_TRUE(print_test::isPaper(image.pixelColor(pixels.topLeft() + QPoint(2, 2))));
        EXPECT_TRUE(print_test::isPaper(image.pixelColor(pixels.bottomRight() - QPoint(2, 2))));
        // The words in black ink, not in the theme's light text colour.
        EXPECT_GT(countPixels(image, pixels, [](QColor c) { return c.lightness() < 40; }), 100);
    }
}

} // namespace
} // namespace bypass
