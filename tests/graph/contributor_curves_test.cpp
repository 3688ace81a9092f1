// Net Contributors in the graph window: each curve's VRM, plane and bank
// alone as thin dashed curves over the plot, on the screen only.
#include "graph/canvas_view.h"
#include "graph/contributor_curves.h"
#include "graph/contributor_item.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "tests/graph/drawn_curves.h"
#include "tests/ui_fixture.h"

#include <QAction>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

namespace bypass {
namespace {

// The one-capacitor curve with a regulator (10 mOhm, 20 nH) and a plane
// (2 nF) around it, drawn as curve curveNumber.
DrawnCurve curveWithNet(int curveNumber) {
    DrawnCurve curve = graph_test::curveOf({graph_test::oneCapacitor}, curveNumber, "/tmp/run.txt");
    curve.run.net.fileName = "board.toml";
    curve.run.net.vrm = VrmModel{0.01, 20e-9, NetValueSource::Given, std::nullopt};
    PlaneModel plane;
    plane.capacitanceFarads = 2e-9;
    curve.run.net.plane = plane;
    curve.net = applyNet(curve.run.net, curve.run.bank, curve.run.valueCount);
    return curve;
}

int differingPixels(const QImage& a, const QImage& b) {
    int differing = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

TEST(ContributorTraces, OneForEachElementOfEachCurvesNetInAPalerColour) {
    std::vector<DrawnCurve> curves{graph_test::curveOf({graph_test::oneCapacitor}, 1, "a.txt"),
                                   curveWithNet(2)};
    const std::vector<ContributorTrace> traces = contributorTraces(curves);
    ASSERT_EQ(traces.size(), 3U); // the first curve had no net
    EXPECT_EQ(traces[0].contributor, NetContributor::Vrm);
    EXPECT_EQ(traces[1].contributor, NetContributor::Plane);
    EXPECT_EQ(traces[2].contributor, NetContributor::Bank);
    // Red, curve 2, taken 2/5 of the way to white.
    EXPECT_EQ(traces[0].colour, QColor(255, 102, 102));
    // Over the run's own range, 10^6 to 10^9 Hz: at 1 MHz the VRM is
    // |0.01 + j 0.125664| = 0.126061 ohm, the plane 1 / (2 pi 1e6 2e-9)
    // = 79.5775 ohm.
    ASSERT_FALSE(traces[0].hertz.empty());
    EXPECT_EQ(traces[0].hertz.front(), 1e6);
    EXPECT_EQ(traces[0].hertz.back(), 1e9);
    EXPECT_NEAR(traces[0].ohms.front(), 0.126061, 1e-6);
    EXPECT_NEAR(traces[1].ohms.front(), 79.5775, 1e-4);
}

// Paints the traces on a white picture at the window's own scale.
QImage paintedAlone(const std::vector<ContributorTrace>& traces, double pixelsPerTwip) {
    const GraphFrame frame;
    QImage picture(static_cast<int>(graphCanvasWidthTwips * pixelsPerTwip),
                   static_cast<int>(graphCanvasHeightTwips * pixelsPerTwip), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    paintContributorCurves(painter, frame, frame, canvasFont(true), traces, pixelsPerTwip);
    painter.end();
    return picture;
}

TEST(ContributorTraces, AreDrawnDashed) {
    // The VRM alone over 10^6 .. 10^9 Hz rises a decade a decade from
    // 0.126 ohm: a straight line, whose columns are inked where a dash
    // passes and white in the gaps between them.
    std::vector<DrawnCurve> curves{curveWithNet(1)};
    std::vector<ContributorTrace> traces = contributorTraces(curves);
    traces.resize(1);
    const double scale = 0.1;
    const QImage picture = paintedAlone(traces, scale);
    const GraphFrame frame;
    int inked = 0;
    int columns = 0;
    for (int x = static_cast<int>(mapFrequency(frame, 2e6) * scale);
         x < static_cast<int>(mapFrequency(frame, 5e8) * scale); ++x) {
        ++columns;
        bool ink = false;
        for (int y = static_cast<int>(frame.plotTop * scale);
             y < static_cast<int>(frame.plotBottom * scale); ++y) {
            ink |= qGray(picture.pixel(x, y)) < 250;
        }
        inked += ink ? 1 : 0;
    }
    ASSERT_GT(columns, 100);
    EXPECT_GT(inked, columns / 3);
    EXPECT_LT(inked, columns * 9 / 10);
}

class ContributorWindow : public OffscreenUiTest {
  protected:
    QAction* item() { return graph1.findChild<QAction*>(QStringLiteral("NetContributors")); }
    QImage plot() { return graph1.findChild<CanvasView*>()->grab().toImage(); }
    void show(std::vector<DrawnCurve> drawn) {
        curves = std::move(drawn);
        graph1.showDrawnCurves(curves);
    }

    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};
    std::vector<DrawnCurve> curves;
};

TEST_F(ContributorWindow, ATickItemOffAtStartThatNeedsACurveWithANet) {
    ASSERT_NE(item(), nullptr);
    EXPECT_TRUE(item()->isCheckable());
    EXPECT_FALSE(item()->isChecked());
    EXPECT_EQ(item()->text(), QStringLiteral("Net &Contributors"));
    EXPECT_FALSE(item()->isEnabled());
    show({graph_test::curveOf({graph_test::oneCapacitor}, 1, "/tmp/run1.txt")});
    EXPECT_FALSE(item()->isEnabled());
    EXPECT_TRUE(item()->toolTip().contains(QStringLiteral("net file")));
    show({graph_test::curveOf({graph_test::oneCapacitor}, 1, "/tmp/run1.txt"), curveWithNet(2)});
    EXPECT_TRUE(item()->isEnabled());
    EXPECT_TRUE(graph1.contributors().traces().empty()); // worked out only when asked for
}

TEST_F(ContributorWindow, ShownOnTheScreenOnlyAndGoneWhenUnticked) {
    show({curveWithNet(1)});
    const QImage before = plot();
    const QImage canvasBefore = canvases.graph.image().copy();
    const std::uint64_t revision = canvases.graph.revision();
    item()->setChecked(true);
    EXPECT_EQ(graph1.contributors().traces().size(), 3U);
    const QImage with = plot();
    EXPECT_GT(differingPixels(before, with), 200);
    // The canvas, which is printed and saved as pictures, is untouched.
    EXPECT_EQ(canvases.graph.revision(), revision);
    EXPECT_EQ(canvases.graph.image(), canvasBefore);
    item()->setChecked(false);
    EXPECT_EQ(differingPixels(before, plot()), 0);

    // Ticked, it stays ticked across Clear graph, and shows the next net's curves.
    item()->setChecked(true);
    show({});
    EXPECT_FALSE(item()->isEnabled());
    EXPECT_TRUE(item()->isChecked());
    EXPECT_EQ(differingPixels(before, plot()), 0);
    show({curveWithNet(1)});
    EXPECT_EQ(graph1.contributors().traces().size(), 3U);
    EXPECT_GT(differingPixels(before, plot()), 200);
}

} // namespace
} // namespace bypass
