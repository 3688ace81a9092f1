/*
 * Checks the list of drawn items kept beside a canvas image: when lines merge, when a repeated
 * text covers its earlier copy, what happens past the limit, and when the list is emptied or put
 * back. Some tests feed a DisplayList directly; the others draw through CanvasGraphOutput or
 * drawgraphframe and read the list back from the canvases. The density test sweeps one bank at two
 * step sizes and holds both curves to the same bound, so the cost must follow the width of the
 * plot and not the number of points.
 */
#include "engine/bank/internal_bank.h"
#include "engine/sweep/sweep.h"
#include "graph/canvas_graph_output.h"
#include "graph/display_list.h"
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bypass {
namespace {

const QRgb red = qRgb(255, 0, 0);
const QRgb blue = qRgb(0, 0, 255);

struct MergeCase {
    const char* what;
    QPoint from1, to1, from2, to2;
    QRgb colour2;
    size_t items;
    float top, bottom; // of the first item, when vertical
};

class DisplayListLines : public ::testing::TestWithParam<MergeCase> {};

TEST_P(DisplayListLines, MergeOnlyWhereTheyJoinDownTheSameColumnInTheSameColour) {
    const MergeCase& c = GetParam();
    DisplayList list;
    list.addLine(c.from1, c.to1, red);
    list.addLine(c.from2, c.to2, c.colour2);
    ASSERT_EQ(list.items().size(), c.items);
    const DisplayItem& first = list.items().front();
    // An extent is stored with its smaller y first: chainedUpDown starts at 50, rises to 20 and
    // comes down to 70, and must read 20 to 70.
    if (first.x1 == first.x2) {
        EXPECT_EQ(first.y1, c.top);
        EXPECT_EQ(first.y2, c.bottom);
    }
    EXPECT_FALSE(list.overflowed());
}

// Lines join when no pixel row is left open between them: an end at 30 and a start at 31 merge
// into 20 to 40, while a start at 32 leaves row 31 bare and gives two items. The first item of
// afterSlanted is not vertical, so its zeros for top and bottom are not read.
INSTANTIATE_TEST_SUITE_P(
    DisplayList, DisplayListLines,
    ::testing::Values(
        // up and then down again past the start: one extent
        MergeCase{"chainedUpDown", {10, 50}, {10, 20}, {10, 20}, {10, 70}, red, 1, 20, 70},
        MergeCase{"touching", {10, 20}, {10, 30}, {10, 31}, {10, 40}, red, 1, 20, 40},
        MergeCase{"point", {10, 20}, {10, 20}, {10, 20}, {10, 21}, red, 1, 20, 21},
        MergeCase{"gap", {10, 20}, {10, 30}, {10, 32}, {10, 40}, red, 2, 20, 30},
        MergeCase{"otherColour", {10, 20}, {10, 30}, {10, 30}, {10, 40}, blue, 2, 20, 30},
        MergeCase{"nextColumn", {10, 20}, {10, 30}, {11, 30}, {11, 40}, red, 2, 20, 30},
        MergeCase{"slanted", {10, 20}, {10, 30}, {10, 30}, {12, 40}, red, 2, 20, 30},
        MergeCase{"afterSlanted", {8, 20}, {10, 30}, {10, 30}, {10, 40}, red, 2, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// The limit of 3 counts texts and lines together, and the third item still fits. The fourth
// empties the whole list, and later additions are dropped until clear() lifts the overflow. The
// lines are slanted so that none merges and each takes a place.
TEST(DisplayList, GivesUpPastItsLimitUntilCleared) {
    DisplayList list(3);
    list.addText(100, 200, red, QStringLiteral("Output files"));
    list.addLine({1, 1}, {5, 9}, red);
    list.addLine({2, 1}, {5, 9}, red);
    EXPECT_FALSE(list.overflowed());
    ASSERT_EQ(list.texts().size(), 1u);
    EXPECT_EQ(list.texts()[0], QStringLiteral("Output files"));
    list.addLine({3, 1}, {5, 9}, red);
    EXPECT_TRUE(list.overflowed());
    EXPECT_TRUE(list.items().empty());
    EXPECT_TRUE(list.texts().empty());
    list.addText(100, 200, red, QStringLiteral("x"));
    EXPECT_TRUE(list.items().empty());
    list.clear();
    EXPECT_FALSE(list.overflowed());
    list.addText(100, 200, red, QStringLiteral("x"));
    EXPECT_EQ(list.items().size(), 1u);
}

// Covering changes the kind of the older item and leaves it in its slot, so the indexes of the
// others hold: after five additions item 0 is Covered and the size is still 5. A sixth covers item
// 4, the copy still showing, and takes slot 5.
TEST(DisplayList, ATextPrintedAgainAtItsPlaceInItsColourCoversItsCopy) {
    DisplayList list;
    list.addText(1000, 150, red, QStringLiteral("Output files"));
    list.addLine({1, 1}, {5, 9}, red);
    list.addText(1000, 150, blue, QStringLiteral("Output files")); // another colour
    list.addText(1000, 400, red, QStringLiteral("Output files"));  // another place
    list.addText(1000, 150, red, QStringLiteral("Output files"));
    ASSERT_EQ(list.items().size(), 5u);
    EXPECT_EQ(list.items()[0].kind, DisplayItem::Kind::Covered);
    EXPECT_EQ(list.items()[2].kind, DisplayItem::Kind::Text);
    EXPECT_EQ(list.items()[3].kind, DisplayItem::Kind::Text);
    EXPECT_EQ(list.items()[4].kind, DisplayItem::Kind::Text);
    list.addText(1000, 150, red, QStringLiteral("Output files"));
    EXPECT_EQ(list.items()[4].kind, DisplayItem::Kind::Covered);
    EXPECT_EQ(list.items()[5].kind, DisplayItem::Kind::Text);
}

// Keeps the points of a sweep so that the same curve can be drawn more than once; index i of both
// vectors belongs to one point.
struct SweptCurve : SweepOutlets {
    std::vector<double> frequencies, impedances;
    void curveStart(double, double) override {}
    void curvePoint(double f, double z) override {
        frequencies.push_back(f);
        impedances.push_back(z);
    }
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}
};

SweptCurve sweep(const SweepRange& range) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 12, 1, 0.001);
    SweptCurve curve;
    sweepImpedance(*bank, 12, range, curve);
    return curve;
}

// Items of the list after a frame and the curve, drawn point by point or in blocks.
size_t itemsAfterCurve(const SweptCurve& curve, bool pointByPoint) {
    GraphCanvases canvases;
    CanvasGraphOutput output(canvases);
    output.drawgraphframe(2, "dense.txt");
    // The first point is given twice, here and again as point 0 of the extension, so the curve
    // must hold at least one point.
    output.beginCurve(curve.frequencies[0], curve.impedances[0]);
    const int count = static_cast<int>(curve.frequencies.size());
    if (pointByPoint) {
        for (int i = 0; i < count; ++i) {
            output.extendCurve(curve.frequencies[i], curve.impedances[i]);
        }
    } else {
        output.extendCurvePoints(curve.frequencies.data(), curve.impedances.data(), count);
    }
    // An overflowed list is empty, so its size would say nothing about what the curve costs.
    EXPECT_FALSE(canvases.graph.displayList().overflowed());
    return canvases.graph.displayList().items().size();
}

// The list must not grow with the number of sweep points: a run of 45 million
// points may add no more to it than one of a few thousand.
TEST(DisplayList, CurveCostsAFewItemsPerPixelColumnWhateverTheNumberOfPoints) {
    const SweptCurve coarse = sweep({6, 9, 0.0001});
    const SweptCurve fine = sweep({6, 9, 0.00001});
    // A step ten times finer should give about ten times the points; without that, the equal bound
    // below would prove little.
    ASSERT_GT(fine.frequencies.size(), 9 * coarse.frequencies.size());
    SweptCurve onePoint;
    onePoint.frequencies = {1e6};
    onePoint.impedances = {1};
    // The items of the frame and of a one-point curve are taken off below, which leaves the cost
    // of the sweep.
    const size_t frame = itemsAfterCurve(onePoint, true);
    // Three decades of the plot are 4800 twips, a thousand canvas columns.
    const size_t columns = static_cast<size_t>(Canvas::pixelX(4800));
    for (const bool pointByPoint : {true, false}) {
        const size_t coarseItems = itemsAfterCurve(coarse, pointByPoint) - frame;
        const size_t fineItems = itemsAfterCurve(fine, pointByPoint) - frame;
        EXPECT_LE(coarseItems, 3 * columns) << pointByPoint;
        EXPECT_LE(fineItems, 3 * columns) << pointByPoint;
    }
}

TEST(DisplayList, IsKeptAndPutBackWithTheCanvasWhenARunIsStopped) {
    GraphCanvases canvases;
    CanvasGraphOutput output(canvases);
    output.drawgraphframe(1, "first.txt");
    output.beginCurve(1e6, 1);
    output.extendCurve(1e9, 0.001);
    const std::vector<DisplayItem> graphBefore = canvases.graph.displayList().items();
    const std::vector<QString> legendBefore = canvases.legend.displayList().texts();

    output.keepCopy();
    output.drawgraphframe(2, "stopped.txt");
    output.beginCurve(1e6, 0.001);
    output.extendCurve(1e9, 1);
    // Shows that the stopped run did add items, so that equal sizes afterwards mean they were
    // taken out again.
    ASSERT_GT(canvases.graph.displayList().items().size(), graphBefore.size());
    const auto revision = canvases.graph.revision();
    output.restoreCopy();

    EXPECT_GT(canvases.graph.revision(), revision) << "views would keep showing the stopped run";
    const std::vector<DisplayItem>& graphAfter = canvases.graph.displayList().items();
    ASSERT_EQ(graphAfter.size(), graphBefore.size());
    for (size_t i = 0; i < graphAfter.size(); ++i) {
        EXPECT_EQ(graphAfter[i].colour, graphBefore[i].colour);
        EXPECT_EQ(graphAfter[i].x1, graphBefore[i].x1);
        EXPECT_EQ(graphAfter[i].y2, graphBefore[i].y2);
    }
    EXPECT_EQ(canvases.legend.displayList().texts(), legendBefore);
}

TEST(DisplayList, ClearAndANewBackgroundEmptyIt) {
    GraphCanvases canvases;
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 1, "run.txt");
    ASSERT_FALSE(canvases.graph.displayList().items().empty());
    ASSERT_FALSE(canvases.legend.displayList().items().empty());
    canvases.clearBoth();
    EXPECT_TRUE(canvases.graph.displayList().items().empty());
    EXPECT_TRUE(canvases.legend.displayList().items().empty());
    // The list is empty after clearBoth, so the frame is drawn again to give setBackground
    // something to remove.
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 1, "run.txt");
    canvases.graph.setBackground(QColor(210, 210, 210));
    EXPECT_TRUE(canvases.graph.displayList().items().empty());
}

} // namespace
} // namespace bypass
