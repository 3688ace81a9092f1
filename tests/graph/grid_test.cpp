/*
 * Draws the grid on fresh canvases and reads the resulting image back pixel by pixel. Positions
 * are given in twips and turned into pixels by Canvas itself, so the checks follow the same
 * rounding as the canvas. Two helpers walk whole lines, ends included, while single probes just
 * outside the ends and between the lines show where ink must be absent. Each test builds its own
 * canvases, so no drawing carries over from one to the next.
 */
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"
#include "graph/grid.h"
#include "tests/graph/image_checks.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

using graph_test::colourAtPixel;
using graph_test::name;

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);
const QColor gray(210, 210, 210);

// Every pixel of a vertical or horizontal run, ends included, in colour.
void expectColumn(const Canvas& canvas, double x, double top, double bottom, QColor colour) {
    const int column = Canvas::pixelX(x);
    for (int row = Canvas::pixelY(top); row <= Canvas::pixelY(bottom); ++row) {
        // A failed ASSERT leaves only this helper: one bad line reports its first wrong pixel, and
        // the calling test goes on to the next line.
        ASSERT_EQ(colourAtPixel(canvas.image(), column, row), name(colour))
            << "x " << x << " twips, row " << row;
    }
}

void expectRow(const Canvas& canvas, double y, double left, double right, QColor colour) {
    const int row = Canvas::pixelY(y);
    for (int column = Canvas::pixelX(left); column <= Canvas::pixelX(right); ++column) {
        ASSERT_EQ(colourAtPixel(canvas.image(), column, row), name(colour))
            << "y " << y << " twips, column " << column;
    }
}

TEST(Grid, HasALinePerDecadeEachWayReachingPastTheAxesAsFarAsTheMajorTicks) {
    GraphCanvases canvases;
    drawGrid(canvases.frame, canvases.graph);
    const Canvas& graph = canvases.graph;
    // Five frequency decades of 1600 twips each: 1000 + 5 * 1600 = 9000, the right edge.
    for (const double x : {1000.0, 2600.0, 4200.0, 5800.0, 7400.0, 9000.0}) {
        expectColumn(graph, x, 800, 6075, black);
        // Nothing above the plot's top edge or past the overhang.
        EXPECT_EQ(graph_test::colourAt(graph, x, 790), name(white));
        EXPECT_EQ(graph_test::colourAt(graph, x, 6085), name(white));
    }
    // Seven impedance decades share the 5200 twips between 6000 and 800. Since y grows downwards,
    // i = 0 is the bottom line and i = 7 gives 6000 - 5200 = 800, the top.
    const double dy = 5200.0 / 7;
    for (int i = 0; i <= 7; ++i) {
        const double y = 6000 - i * dy;
        expectRow(graph, y, 925, 9000, black);
        EXPECT_EQ(graph_test::colourAt(graph, 915, y), name(white));
        EXPECT_EQ(graph_test::colourAt(graph, 9010, y), name(white));
    }
    // Between the lines the plot stays empty.
    EXPECT_EQ(graph_test::colourAt(graph, 1800, 3400), name(white));
}

TEST(Grid, PutsBackTheFrameGeometryKeepsTheCurveColourAndLeavesTheForegroundBlack) {
    GraphCanvases canvases;
    // Wrong on purpose, so that the checks below can pass only if drawGrid writes these fields
    // itself.
    canvases.frame.plotLeft = 0;
    canvases.frame.twipsPerImpedanceDecade = 1;
    canvases.frame.curveColour = QColor(0, 0, 255);
    canvases.graph.setForeground(QColor(255, 0, 0));
    drawGrid(canvases.frame, canvases.graph);

    EXPECT_EQ(canvases.frame.plotLeft, 1000);
    EXPECT_EQ(canvases.frame.twipsPerImpedanceDecade, 5200.0 / 7);
    EXPECT_EQ(name(canvases.frame.curveColour), name(QColor(0, 0, 255)));
    EXPECT_EQ(name(canvases.graph.foreground()), name(black));
    // The lines are drawn in black even though the foreground was red.
    expectColumn(canvases.graph, 1000, 800, 6075, black);
}

TEST(Grid, DrawnTwiceGivesTheSamePictureAsOnce) {
    GraphCanvases once;
    drawgraphframe(once.frame, once.graph, once.legend, 2, "run.txt");
    drawGrid(once.frame, once.graph);
    GraphCanvases twice;
    drawgraphframe(twice.frame, twice.graph, twice.legend, 2, "run.txt");
    drawGrid(twice.frame, twice.graph);
    drawGrid(twice.frame, twice.graph);
    EXPECT_TRUE(once.graph.image() == twice.graph.image());
}

TEST(Grid, IsBlackOnAGrayBackground) {
    GraphCanvases canvases;
    canvases.graph.setBackground(gray);
    drawGrid(canvases.frame, canvases.graph);
    expectRow(canvases.graph, 800, 925, 9000, black);
    // Midway between lines both ways: 1800 lies between 1000 and 2600, and 3400 is 3.5 decades
    // above 6000.
    EXPECT_EQ(graph_test::colourAt(canvases.graph, 1800, 3400), name(gray));
}

} // namespace
} // namespace bypass
