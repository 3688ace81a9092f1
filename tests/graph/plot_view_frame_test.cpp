// The view frame of the graph window's plot: zoom about a point, pan, the way
// back to the fixed frame, the mapping in the view and the axis ticks, and a
// curve computed again for a view.
#include "graph/graph_canvases.h"
#include "graph/graph_readout.h"
#include "graph/grid.h"
#include "graph/plot_view_frame.h"
#include "graph/zoomed_graph.h"
#include "tests/graph/drawn_curves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bypass {
namespace {

const PlotViewFrame home;

struct ViewCase {
    const char* name;
    PlotViewFrame from;
    enum class Move { Zoom, Pan } move;
    double x; // fraction across, from the left
    double y; // fraction up, from the bottom
    double factor;
    PlotViewFrame expected;
};

using Move = ViewCase::Move;

const ViewCase viewCases[] = {
    // Zoomed in twice about the middle: half as wide, the middle kept.
    {"ZoomInAboutTheMiddle", home, Move::Zoom, 0.5, 0.5, 2, {6.25, 8.75, -3.25, 0.25}},
    // About the left edge: the left edge stays.
    {"ZoomInAboutTheLeftEdge", home, Move::Zoom, 0, 0.5, 5, {5, 6, -2.2, -0.8}},
    // About a point a quarter across and up: that point keeps its place.
    {"ZoomInAboutAQuarter", home, Move::Zoom, 0.25, 0.25, 4, {5.9375, 7.1875, -3.6875, -1.9375}},
    // Out again from a zoomed view: back to, and never past, the fixed frame.
    {"ZoomOutReachesTheFixedFrame", {6.25, 8.75, -3.25, 0.25}, Move::Zoom, 0.5, 0.5, 0.5, home},
    {"ZoomOutStopsAtTheFixedFrame", {6, 7, -1, 0}, Move::Zoom, 0.9, 0.1, 0.001, home},
    // Out about a point near an edge: as wide as asked, shifted back inside.
    {"ZoomOutNearTheEdgeShiftsInside", {5, 6, -5, -4}, Move::Zoom, 0.1, 0.1, 0.5, {5, 7, -5, -3}},
    // Never narrower than the narrowest view.
    {"ZoomInStopsAtTheNarrowest",
     {7, 7.002, -1, -0.998},
     Move::Zoom,
     0.5,
     0.5,
     100,
     {7.0005, 7.0015, -0.9995, -0.9985}},
    // A factor that is no factor leaves the view.
    {"ZoomByNothing", {6, 7, -1, 0}, Move::Zoom, 0.5, 0.5, 0, {6, 7, -1, 0}},
    {"ZoomByNotANumber", {6, 7, -1, 0}, Move::Zoom, 0.5, 0.5, std::nan(""), {6, 7, -1, 0}},
    // Panned by a quarter of its own width and half its height.
    {"PanTowardsHigherFrequencies", {6, 8, -3, -1}, Move::Pan, 0.25, -0.5, 0, {6.5, 8.5, -4, -2}},
    // Held inside the fixed frame, as wide as it was.
    {"PanStopsAtTheRightEdge", {8, 9, 0, 1}, Move::Pan, 3, 5, 0, {9, 10, 1, 2}},
    {"PanStopsAtTheLeftEdge", {5.5, 6.5, -4.5, -3.5}, Move::Pan, -2, -2, 0, {5, 6, -5, -4}},
    {"PanTheFixedFrameGoesNowhere", home, Move::Pan, 0.3, -0.3, 0, home},
};

class ViewMoves : public testing::TestWithParam<ViewCase> {};

TEST_P(ViewMoves, GiveTheViewTheTableHolds) {
    const ViewCase& c = GetParam();
    const PlotViewFrame moved =
        c.move == Move::Zoom ? zoomAbout(c.from, c.x, c.y, c.factor) : pan(c.from, c.x, c.y);
    EXPECT_NEAR(moved.lowFrequencyExponent, c.expected.lowFrequencyExponent, 1e-12);
    EXPECT_NEAR(moved.highFrequencyExponent, c.expected.highFrequencyExponent, 1e-12);
    EXPECT_NEAR(moved.lowImpedanceExponent, c.expected.lowImpedanceExponent, 1e-12);
    EXPECT_NEAR(moved.highImpedanceExponent, c.expected.highImpedanceExponent, 1e-12);
    // Whatever the move, the view lies inside the fixed frame.
    EXPECT_GE(moved.lowFrequencyExponent, 5);
    EXPECT_LE(moved.highFrequencyExponent, 10);
    EXPECT_GE(moved.lowImpedanceExponent, -5);
    EXPECT_LE(moved.highImpedanceExponent, 2);
}

INSTANTIATE_TEST_SUITE_P(Table, ViewMoves, testing::ValuesIn(viewCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlotViewFrame, ZoomingInAndOutAgainComesBackExactlyToTheFixedFrame) {
    PlotViewFrame view = home;
    for (int notch = 0; notch < 7; ++notch) {
        view = zoomAbout(view, 0.3, 0.7, 1.25);
    }
    EXPECT_FALSE(isHomeView(view));
    for (int notch = 0; notch < 7; ++notch) {
        view = zoomAbout(view, 0.3, 0.7, 1 / 1.25);
    }
    EXPECT_TRUE(isHomeView(view));
    EXPECT_TRUE(isHomeView(resetView()));
}

TEST(PlotViewFrame, TheFixedViewMapsExactlyAsTheFrame) {
    const GraphFrame frame;
    for (const double hertz : {1e5, 3.3e5, 1e6, 5.0329e6, 7.7e8, 1e10}) {
        EXPECT_EQ(viewX(home, hertz), mapFrequency(frame, hertz)) << hertz;
    }
    for (const double ohms : {1e-5, 4.2e-4, 1.0, 100.0}) {
        EXPECT_EQ(viewY(home, ohms), mapImpedance(frame, ohms)) << ohms;
    }
    for (const double x : {1000.0, 1234.5, 5000.0, 8999.9, 9000.0}) {
        EXPECT_EQ(viewFrequencyAt(home, x, 3000), frequencyAtTwips(frame, x, 3000)) << x;
    }
    EXPECT_FALSE(viewFrequencyAt(home, 999, 3000));
    EXPECT_FALSE(viewFrequencyAt(home, 5000, 6001));
}

TEST(PlotViewFrame, AZoomedViewPutsItsEdgesOnThePlotsEdges) {
    const PlotViewFrame view{6, 7, -2, 0};
    EXPECT_NEAR(viewX(view, 1e6), 1000, 1e-9);
    EXPECT_NEAR(viewX(view, 1e7), 9000, 1e-9);
    EXPECT_NEAR(viewX(view, std::sqrt(1e13)), 5000, 1e-9);
    EXPECT_NEAR(viewY(view, 0.01), 6000, 1e-9);
    EXPECT_NEAR(viewY(view, 1), 800, 1e-9);
    EXPECT_NEAR(*viewFrequencyAt(view, 5000, 3000), std::sqrt(1e13), 1e-3);
    // The mapping frame draws through mapFrequency and mapImpedance alike.
    const GraphFrame mapping = mappingFrame(view);
    for (const double hertz : {1e6, 2.5e6, 1e7}) {
        EXPECT_NEAR(mapFrequency(mapping, hertz), viewX(view, hertz), 1e-9);
    }
    for (const double ohms : {0.01, 0.3, 1.0}) {
        EXPECT_NEAR(mapImpedance(mapping, ohms), viewY(view, ohms), 1e-9);
    }
}

std::vector<std::string> majorLabels(const std::vector<AxisTick>& ticks) {
    std::vector<std::string> labels;
    for (const AxisTick& tick : ticks) {
        if (tick.major) {
            labels.push_back(tick.label);
        }
    }
    return labels;
}

struct TicksCase {
    const char* name;
    PlotViewFrame view;
    std::vector<std::string> frequencyLabels;
    std::vector<std::string> impedanceLabels;
};

const TicksCase ticksCases[] = {
    {"FixedFrame",
     home,
     {"10^ 5 ", "10^ 6 ", "10^ 7 ", "10^ 8 ", "10^ 9 ", "10^ 10 "},
     {"10^-5 ", "10^-4 ", "10^-3 ", "10^-2 ", "10^-1 ", "10^ 0 ", "10^ 1 ", "10^ 2 "}},
    {"ThreeDecades",
     {6, 9, -3, 0},
     {"10^ 6 ", "10^ 7 ", "10^ 8 ", "10^ 9 "},
     {"10^-3 ", "10^-2 ", "10^-1 ", "10^ 0 "}},
    {"OneAndAHalfDecades",
     {6, 7.5, -2, -0.5},
     {"1 MHz", "2 MHz", "5 MHz", "10 MHz", "20 MHz"},
     {"0.01", "0.02", "0.05", "0.1", "0.2"}},
    {"UnderADecade",
     {5.9, 6.5, -1.2, -0.5},
     {"800 kHz", "900 kHz", "1 MHz", "2 MHz", "3 MHz"},
     {"0.07", "0.08", "0.09", "0.1", "0.2", "0.3"}},
    {"AFifthOfADecade",
     {7, 7.2, 0, 0.2},
     {"10 MHz", "11 MHz", "12 MHz", "13 MHz", "14 MHz", "15 MHz"},
     {"1", "1.1", "1.2", "1.3", "1.4", "1.5"}},
    {"NarrowAroundAGigahertz",
     {8.999, 9.001, -3.001, -2.999},
     {"998 MHz", "999 MHz", "1 GHz", "1.001 GHz", "1.002 GHz"},
     {"0.000998", "0.000999", "0.001", "0.001001", "0.001002"}},
};

class AxisTicks : public testing::TestWithParam<TicksCase> {};

TEST_P(AxisTicks, LabelWhatTheViewShows) {
    const TicksCase& c = GetParam();
    EXPECT_EQ(majorLabels(frequencyTicks(c.view)), c.frequencyLabels);
    EXPECT_EQ(majorLabels(impedanceTicks(c.view)), c.impedanceLabels);
    // Every tick lies in the view, in increasing order.
    for (const std::vector<AxisTick>& ticks : {frequencyTicks(c.view), impedanceTicks(c.view)}) {
        for (size_t i = 1; i < ticks.size(); ++i) {
            EXPECT_LT(ticks[i - 1].value, ticks[i].value);
        }
    }
    for (const AxisTick& tick : frequencyTicks(c.view)) {
        EXPECT_GE(viewX(c.view, tick.value), 1000 - 1e-6);
        EXPECT_LE(viewX(c.view, tick.value), 9000 + 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, AxisTicks, testing::ValuesIn(ticksCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AxisTicks, OfTheFixedFrameStandWhereTheFrameDrawsItsTicks) {
    const GraphFrame frame;
    int majors = 0;
    int minors = 0;
    for (const AxisTick& tick : frequencyTicks(home)) {
        const double x = viewX(home, tick.value);
        const double decades = (x - frame.plotLeft) / frame.twipsPerFrequencyDecade;
        const double decade = std::floor(decades + 1e-9);
        // Majors on a decade, minors at log10 of 2 to 9 into it.
        const double within = std::pow(10.0, decades - decade);
        EXPECT_NEAR(within, std::round(within), 1e-9) << tick.value;
        (tick.major ? majors : minors) += 1;
    }
    EXPECT_EQ(majors, 6);
    EXPECT_EQ(minors, 5 * 8);
}

TEST(CurveInView, PassesThroughEveryTurningPointAndFollowsTheBank) {
    using namespace graph_test;
    const SeriesRlc second{2, 1e-9, 5e-10, 0.01};
    const DrawnCurve curve = curveOf({oneCapacitor, second}, 1, "run1.txt");
    ASSERT_GE(curve.run.turningPoints.size(), 2u);
    // A view a little wider than a decade around the first turning point.
    const double at = std::log10(curve.run.turningPoints.front().frequencyMHz * 1e6);
    const PlotViewFrame view{at - 0.6, at + 0.6, -4, 1};
    const std::vector<QPolygonF> pieces = curveInView(curve, view, 0.1);
    ASSERT_EQ(pieces.size(), 1u);
    const QPolygonF& points = pieces.front();
    EXPECT_GE(points.size(), 800);
    for (int i = 1; i < points.size(); ++i) {
        EXPECT_GT(points[i].x(), points[i - 1].x());
    }
    EXPECT_NEAR(points.front().x(), 1000, 1e-6);
    EXPECT_NEAR(points.back().x(), 9000, 1e-6);
    for (const TurningPoint& turn : curve.run.turningPoints) {
        const double x = viewX(view, turn.frequencyMHz * 1e6);
        if (x < 1000 || x > 9000) {
            continue;
        }
        const auto hit = std::find_if(points.begin(), points.end(),
                                      [x](QPointF p) { return std::abs(p.x() - x) < 1e-6; });
        ASSERT_NE(hit, points.end()) << turn.frequencyMHz;
        EXPECT_NEAR(hit->y(), viewY(view, turn.magnitudeOhms), 0.01);
    }
    // Each point is the bank's |Z| there, worked out independently.
    for (int i = 0; i < points.size(); i += 97) {
        const double hertz =
            std::pow(10.0, view.lowFrequencyExponent +
                               (points[i].x() - 1000) / 8000 * frequencySpanDecades(view));
        const long double admittance = std::abs(1.0L / seriesRlcImpedance(oneCapacitor, hertz) +
                                                1.0L / seriesRlcImpedance(second, hertz));
        EXPECT_NEAR(points[i].y(), viewY(view, static_cast<double>(1 / admittance)), 0.01);
    }
}

TEST(CurveInView, DrawsNothingOutsideTheSweptRange) {
    const DrawnCurve curve = graph_test::curveOf({graph_test::oneCapacitor}, 1, "run1.txt", 6, 7);
    EXPECT_TRUE(curveInView(curve, {8, 9, -3, 0}, 1).empty());
    const std::vector<QPolygonF> part = curveInView(curve, {6.5, 7.5, -3, 0}, 1);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_NEAR(part.front().back().x(), 5000, 1e-6) << "ends at 10^7 Hz, the middle";
}

TEST(HoldsGrid, TellsAShownGridFromTheFrameAndATargetLineAtTheTop) {
    GraphCanvases canvases;
    drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 1, "run1.txt");
    // A target of 100 ohm runs along the plot's top edge, but not past the axis.
    drawTargetLine(canvases.frame, canvases.graph, 100);
    EXPECT_FALSE(holdsGrid(canvases.graph));
    drawGrid(canvases.frame, canvases.graph);
    EXPECT_TRUE(holdsGrid(canvases.graph));
    canvases.clearBoth();
    EXPECT_FALSE(holdsGrid(canvases.graph));
}

} // namespace
} // namespace bypass
