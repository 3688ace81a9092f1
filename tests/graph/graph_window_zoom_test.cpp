// Zooming and panning the graph window's plot on the screen, and the window
// grown: the view frame, the axis labels and the readout follow; the canvas,
// and so printing and pictures, keep the fixed frame.
#include "graph/canvas_view.h"
#include "graph/graph_data_window.h"
#include "graph/graph_drawing.h"
#include "graph/graph_readout.h"
#include "graph/graph_window.h"
#include "graph/window_twips.h"
#include "graph/zoom_pan.h"
#include "tests/graph/drawn_curves.h"
#include "tests/ui_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace bypass {
namespace {

// Each test starts with one drawn curve and a window already exposed on the screen. Input mostly
// goes in as events sent to the canvas view, and the results are read back from the window's plot
// frame, labels and readout.
class GraphWindowZoom : public OffscreenUiTest {
  protected:
    // A failed ASSERT here keeps the test body from running, which is why the tests use view
    // without checking it for null.
    void SetUp() override {
        OffscreenUiTest::SetUp();
        const graph_test::SeriesRlc second{2, 1e-9, 5e-10, 0.01};
        curves.push_back(graph_test::curveOf({graph_test::oneCapacitor, second}, 1, "run1.txt"));
        drawgraphframe(canvases.frame, canvases.graph, canvases.legend, 1, "run1.txt");
        graph1.showDrawnCurves(curves);
        graph1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph1));
        view = graph1.findChild<CanvasView*>();
        ASSERT_NE(view, nullptr);
    }

    // Where a point of the canvas (twips) is in the view.
    QPoint at(double xTwips, double yTwips) const {
        // Rounding to whole pixels can move the point by up to half a pixel, so tests that need
        // the exact place convert the pixel back instead of reusing the twips they passed in.
        return view->viewAt(QPointF(xTwips, yTwips)).toPoint();
    }
    // The canvas point under the pixel at position, as the readout takes it.
    QPointF twipsUnder(QPoint position) const {
        return view->twipsAt(QPointF(position) + QPointF(0.5, 0.5));
    }
    // A notch is 120 units of angle delta, positive to zoom in and negative to zoom out. The
    // notches travel in one event, so wheel(p, 9) sends a single delta of 1080, and the new frame
    // is in place when sendEvent returns.
    void wheel(QPoint position, int notches) {
        QWheelEvent event(QPointF(position), QPointF(view->mapToGlobal(position)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QCoreApplication::sendEvent(view, &event);
    }
    // The moves go in quarters of the way: for a drag by (80, -40) they lie at (20, -10), (40,
    // -20), (60, -30) and (80, -40). The last one reaches to, so the release adds no movement.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step) {
            const QPoint through = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(through),
                             QPointF(view->mapToGlobal(through)), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(view, &move);
        }
        QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    }
    // The labels of the picture as the view paints it now.
    ShownAxisLabels labelsShown() {
        // Grabbing renders the view at once, so the labels read next belong to the current frame
        // and not to an earlier paint.
        view->grab();
        return graph1.shownAxisLabels();
    }
    // An empty list gives false, so a caller expecting false must first check that there are
    // labels.
    static bool anyStartsWith(const std::vector<QString>& labels, const QString& start) {
        for (const QString& label : labels) {
            if (label.startsWith(start)) {
                return true;
            }
        }
        return false;
    }

    // The order of these members matters: the canvases are built before the two windows that are
    // given them, and destroyed after them.
    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};
    std::vector<DrawnCurve> curves;
    CanvasView* view = nullptr;
};

TEST_F(GraphWindowZoom, TheWheelZoomsAboutThePointerAndTheLabelsFollow) {
    // The revision is compared at the end as well as the pixels, because drawing the same picture
    // again would leave the pixels equal.
    const QImage canvasBefore = canvases.graph.image().copy();
    const auto revision = canvases.graph.revision();
    const QPoint pointer = at(6200, 2500);
    // The wheel's point is the pointer's own, not its pixel's centre.
    const double pointerX = view->twipsAt(QPointF(pointer)).x();
    // The frequency is taken at the x the rounded pixel stands for, where the wheel event will
    // land. The dereference needs a point inside the plot.
    const double underPointer = *viewFrequencyAt(graph1.plotView(), pointerX, 2500);
    const ShownAxisLabels fixed = labelsShown();
    EXPECT_EQ(fixed.frequency.front(), QStringLiteral("10^ 5 "));
    EXPECT_EQ(fixed.impedance.back(), QStringLiteral("10^ 2 "));

    wheel(pointer, 1);
    const PlotViewFrame once = graph1.plotView();
    EXPECT_NEAR(frequencySpanDecades(once), 5 / ZoomPanControl::notchFactor, 1e-12);
    EXPECT_NEAR(*viewFrequencyAt(once, pointerX, 2500), underPointer, underPointer * 1e-9)
        << "the frequency under the pointer keeps its place";

    // With the first notch this makes ten, which the single event of -10 further down has to undo.
    wheel(pointer, 9);
    const PlotViewFrame zoomed = graph1.plotView();
    EXPECT_LT(frequencySpanDecades(zoomed), 1);
    EXPECT_NEAR(*viewFrequencyAt(zoomed, pointerX, 2500), underPointer, underPointer * 1e-9);
    const ShownAxisLabels labels = labelsShown();
    // These sizes must hold before front() is called, and they keep the search for "10^" from
    // passing on an empty list.
    ASSERT_GE(labels.frequency.size(), 3u);
    ASSERT_GE(labels.impedance.size(), 3u);
    EXPECT_FALSE(anyStartsWith(labels.frequency, QStringLiteral("10^")));
    EXPECT_TRUE(labels.frequency.front().endsWith(QStringLiteral("Hz")));
    // The labels are those of the visible range, in order.
    const std::vector<AxisTick> ticks = frequencyTicks(zoomed);
    // The small factors allow for rounding in pow() when a tick lies right on the edge of the
    // frame.
    EXPECT_GE(ticks.front().value, std::pow(10.0, zoomed.lowFrequencyExponent) * (1 - 1e-9));
    EXPECT_LE(ticks.back().value, std::pow(10.0, zoomed.highFrequencyExponent) * (1 + 1e-9));

    // Out again, notch for notch: the fixed frame and the canvas's own picture.
    wheel(pointer, -10);
    EXPECT_TRUE(isHomeView(graph1.plotView()));
    EXPECT_EQ(labelsShown().frequency, fixed.frequency);
    // The canvas was never drawn on: printing and pictures keep the fixed frame.
    EXPECT_EQ(canvases.graph.revision(), revision);
    EXPECT_EQ(canvases.graph.image(), canvasBefore);
}

TEST_F(GraphWindowZoom, ADragPansTheViewWithoutCopyingTheReadout) {
    // The frame starts a decade above the home frame's lowest frequency, 10^5 Hz, so there are
    // lower frequencies to drag in.
    graph1.setPlotView(PlotViewFrame{6, 8, -3, -1});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QPoint from = at(5000, 3000);
    const QPoint to = from + QPoint(80, -40);
    drag(from, to);
    const double plotWidth = 8000 * view->pixelsPerTwip();
    const double plotHeight = 5200 * view->pixelsPerTwip();
    // The drag is passed to pan() as shares of the plot. At 15 twips a pixel the plot is 533.3
    // pixels wide, so 80 pixels are 0.15 of it. Screen y grows downwards, so the upward drag is
    // -40.
    const PlotViewFrame expected =
        pan(PlotViewFrame{6, 8, -3, -1}, -80 / plotWidth, -40 / plotHeight);
    const PlotViewFrame panned = graph1.plotView();
    EXPECT_NEAR(panned.lowFrequencyExponent, expected.lowFrequencyExponent, 1e-12);
    EXPECT_NEAR(panned.highImpedanceExponent, expected.highImpedanceExponent, 1e-12);
    EXPECT_LT(panned.lowFrequencyExponent, 6) << "dragged right: lower frequencies come in";
    EXPECT_LT(panned.lowImpedanceExponent, -3) << "dragged up: lower impedances come in";
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // A click still copies.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), graph1.readoutLine());
    // Without this the comparison above could pass with both texts empty.
    EXPECT_FALSE(graph1.readoutLine().isEmpty());
}

TEST_F(GraphWindowZoom, ADoubleClickOrHomeGoesBackToTheFixedFrame) {
    // Taken before the pointer has been on the plot, so this picture holds no marker.
    const QImage fixedPicture = view->grab().toImage();
    wheel(at(4000, 3000), 4);
    EXPECT_FALSE(isHomeView(graph1.plotView()));
    EXPECT_NE(view->grab().toImage(), fixedPicture);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at(4000, 3000));
    EXPECT_TRUE(isHomeView(graph1.plotView()));

    wheel(at(7000, 2000), 3);
    EXPECT_FALSE(isHomeView(graph1.plotView()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_TRUE(isHomeView(graph1.plotView()));
    QTest::mouseMove(view, at(300, 300)); // off the plot: no marker in the picture
    EXPECT_EQ(view->grab().toImage(), fixedPicture) << "the canvas's own picture again";

    // + and - zoom about the middle.
    QTest::keyClick(view, Qt::Key_Plus);
    // One press narrows the home frame's five decades to four, a factor of 1.25, and the minus key
    // takes it back.
    EXPECT_NEAR(frequencySpanDecades(graph1.plotView()), 4, 1e-12);
    QTest::keyClick(view, Qt::Key_Minus);
    EXPECT_TRUE(isHomeView(graph1.plotView()));
}

TEST_F(GraphWindowZoom, TheReadoutAndItsMarkerStayTrueInAZoomedView) {
    wheel(at(3000, 3000), 8);
    const PlotViewFrame zoomed = graph1.plotView();
    const QPoint pointer = at(5100, 3000);
    QTest::mouseMove(view, pointer);
    // The readout works from the pixel's centre, so the expected frequency does too, unlike the
    // wheel test, which uses the pointer's own point.
    const double hertz = *viewFrequencyAt(zoomed, twipsUnder(pointer).x(), twipsUnder(pointer).y());
    EXPECT_EQ(graph1.readoutLine(),
              QString::fromStdString(readoutLine(readGraphAt(curves, hertz))));
    ASSERT_TRUE(view->marker());
    EXPECT_NEAR(view->marker()->x1(), viewX(zoomed, hertz), 1e-6);

    // The arrow keys move by the view's own step: finer as it narrows.
    QTest::mouseMove(view, at(300, 3000)); // off the plot
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Right);
    // With the pointer off the plot, the first press puts the readout at the middle of the visible
    // range; the second is the one that moves it by a step.
    const double middle =
        std::pow(10.0, (zoomed.lowFrequencyExponent + zoomed.highFrequencyExponent) / 2);
    QTest::keyClick(view, Qt::Key_Right);
    // The full step belongs to the home frame's five decades; a view one decade wide would move by
    // a fifth of it.
    const double step = readoutStepDecades * frequencySpanDecades(zoomed) / 5;
    const double moved = middle * std::pow(10.0, step);
    EXPECT_TRUE(graph1.readoutText().startsWith(
        QString::fromStdString("f = " + readoutFrequencyText(moved) + "\n")))
        << graph1.readoutText().toStdString();
    ASSERT_TRUE(view->marker());
    EXPECT_NEAR(view->marker()->x1(), viewX(zoomed, moved), 1e-3);
    // The span cancels out when the step is turned into a distance, leaving the plot's middle at
    // 5000 twips plus a share of its 8000 twips of width.
    EXPECT_NEAR(view->marker()->x1(), 5000 + 8000 * readoutStepDecades / 5, 1e-3)
        << "one step is a fixed share of the plot's width";
}

TEST_F(GraphWindowZoom, TheWindowGrowsAndThePlotWithIt) {
    const QSize designed = screenRect(0, 0, 9510, 7620).size();
    EXPECT_EQ(graph1.size(), designed) << "the design's size at first";
    EXPECT_EQ(graph1.minimumWidth(), designed.width());
    EXPECT_LT(graph1.minimumHeight(), designed.height());
    auto* print = graph1.findChild<QPushButton*>(QStringLiteral("Command4"));
    auto* readout = graph1.findChild<QLabel*>(QStringLiteral("readoutLine"));
    const QRect printAtFirst = print->geometry();
    const double scaleAtFirst = view->pixelsPerTwip();

    graph1.resize(designed * 3 / 2);
    // Lets the resize and the placing of the children finish before their geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(view->size(), graph1.size());
    EXPECT_NEAR(view->pixelsPerTwip(), scaleAtFirst * 1.5, scaleAtFirst * 0.02);
    // The buttons keep their sizes and their distance from the bottom edge.
    EXPECT_EQ(print->size(), printAtFirst.size());
    // QRect::bottom() is one less than top plus height, but that offset is on both sides and
    // cancels.
    EXPECT_EQ(graph1.height() - print->geometry().bottom(),
              designed.height() - printAtFirst.bottom());
    // The plot's texts end above the readout, which is above the buttons.
    EXPECT_LT(view->viewAt(QPointF(0, 6830)).y(), readout->geometry().top() + 1);
    EXPECT_LT(readout->geometry().bottom(), print->geometry().top());
    // The readout reads the grown plot.
    const QPoint pointer = at(5000, 3000);
    QTest::mouseMove(view, pointer);
    const double hertz = *viewFrequencyAt(graph1.plotView(), twipsUnder(pointer).x(), 3000);
    // The plot's middle is halfway from 10^5 to 10^10. A decade takes 1600 twips, so at 10 twips a
    // pixel (96 dots per inch, grown by half) an error of one pixel is 0.00625 decades, within the
    // tolerance.
    EXPECT_NEAR(std::log10(hertz), 7.5, 0.01);
    EXPECT_EQ(graph1.readoutLine(),
              QString::fromStdString(readoutLine(readGraphAt(curves, hertz))));

    // Wider than tall: the canvas keeps its shape, centred across.
    graph1.resize(designed.width() * 2, designed.height());
    QCoreApplication::processEvents();
    EXPECT_NEAR(view->pixelsPerTwip(), scaleAtFirst, scaleAtFirst * 0.01);
    EXPECT_NEAR(view->viewAt(QPointF(9510 / 2.0, 0)).x(), graph1.width() / 2.0, 1);
}

} // namespace
} // namespace bypass
