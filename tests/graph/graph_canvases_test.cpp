/*
 * Checks the pair of canvases before and after use: size, starting colour and font when new, then
 * background and pen position once clearBoth has wiped a full drawing. Pixels are counted against
 * the whole image, so a single one left over in another colour fails the test.
 */
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"
#include "tests/graph/image_checks.h"

#include <gtest/gtest.h>

#include <QFontInfo>

namespace bypass {
namespace {

using graph_test::countPixels;
using graph_test::name;

const QColor white(255, 255, 255);
const QColor gray(192, 192, 192);

int pixelCount(const Canvas& canvas) {
    return canvas.image().width() * canvas.image().height();
}

TEST(GraphCanvases, StartWhiteAndCoverTheirWindowsExactly) {
    const GraphCanvases canvases;
    for (const Canvas* canvas : {&canvases.graph, &canvases.legend}) {
        // The last twip of the client area is the image's last pixel.
        EXPECT_EQ(canvas->image().width(), Canvas::pixelX(canvas->widthTwips() - 1) + 1);
        EXPECT_EQ(canvas->image().height(), Canvas::pixelY(canvas->heightTwips() - 1) + 1);
        EXPECT_EQ(countPixels(canvas->image(), white), pixelCount(*canvas));
    }
    EXPECT_EQ(canvases.graph.widthTwips(), 9510);
    EXPECT_EQ(canvases.graph.heightTwips(), 7620);
    EXPECT_EQ(canvases.legend.widthTwips(), 6840);
    EXPECT_EQ(canvases.legend.heightTwips(), 6675);
}

TEST(GraphCanvases, PrintInASansSerifFaceOf8Point25BoldOnTheGraphOnly) {
    const GraphCanvases canvases;
    // QFontInfo tells which font was really matched, not which was asked for, so the test accepts
    // any of three families and still holds the size and weight.
    const QFontInfo graphFont(canvases.graph.font());
    const QFontInfo legendFont(canvases.legend.font());
    EXPECT_TRUE(graphFont.bold());
    EXPECT_FALSE(legendFont.bold());
    EXPECT_DOUBLE_EQ(graphFont.pointSizeF(), 8.25);
    EXPECT_DOUBLE_EQ(legendFont.pointSizeF(), 8.25);
    for (const QFontInfo& info : {graphFont, legendFont}) {
        const QString family = info.family();
        EXPECT_TRUE(family == "MS Sans Serif" || family == "Liberation Sans" ||
                    family == "DejaVu Sans")
            << family.toStdString();
    }
}

TEST(GraphCanvases, ClearBothErasesBothToTheirBackgroundsAndPutsThePensHome) {
    GraphCanvases canvases;
    // Gray makes the two erased canvases differ, so the test can see that each goes back to its
    // own background. It is set before drawing because setting a background also empties the
    // display list.
    canvases.graph.setBackground(gray);
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 4, "run4.txt");
    beginCurve(canvases.frame, canvases.graph, 1e6, 1);
    extendCurve(canvases.frame, canvases.graph, 1e9, 0.001);
    markResonances(canvases.frame, canvases.graph, {1e7});
    canvases.clearBoth();
    EXPECT_EQ(countPixels(canvases.graph.image(), gray), pixelCount(canvases.graph));
    EXPECT_EQ(countPixels(canvases.legend.image(), white), pixelCount(canvases.legend));
    for (const Canvas* canvas : {&canvases.graph, &canvases.legend}) {
        EXPECT_EQ(canvas->penX(), 0.0f);
        EXPECT_EQ(canvas->penY(), 0.0f);
    }
}

} // namespace
} // namespace bypass
