/*
 * Drives the pointer readout with simulated mouse events on an offscreen widget and checks where
 * its line ends up: the status label, the tooltip and the clipboard. A position goes from pixel to
 * twips to a line of text through the callbacks that the fixture hands to the filter. The expected
 * lines come from the same readoutLineAtTwips call, so the tests are about the handling of events
 * and the conversion to twips more than about the numbers in the line.
 */
#include "graph/graph_readout.h"
#include "graph/graph_readout_filter.h"
#include "tests/graph/drawn_curves.h"
#include "tests/ui_fixture.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace bypass {
namespace {

// A widget showing the graph canvas at one pixel for every 10 twips, watched
// by a readout whose lines go to a status label, as the graph window's would.
class GraphReadoutFilterTest : public OffscreenUiTest {
  protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        curves.push_back(graph_test::curveOf({graph_test::oneCapacitor}, 1, "run1.txt"));
        graph = std::make_unique<QWidget>();
        // 9510 by 7620 twips at 10 twips a pixel, which lets the tests turn a pixel into twips by
        // hand.
        graph->resize(951, 762);
        status = new QLabel(graph.get());
        status->setGeometry(0, 740, 10, 10); // off the plot
        filter = new GraphReadoutFilter(
            *graph, twipsScaledToWidget(*graph, 9510, 7620),
            [this](QPointF twips) {
                return QString::fromStdString(
                    readoutLineAtTwips(frame, curves, twips.x(), twips.y()));
            },
            [this](const QString& line) { status->setText(line); },
            [this](const QString& line) { copied.push_back(line); });
        graph->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(graph.get()));
        // Overwrites what an earlier test copied, so that a later match has to come from this
        // test's click.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // The line for the centre of a widget pixel: 10 twips a pixel.
    QString lineAtPixel(QPoint pixel) const {
        return QString::fromStdString(
            readoutLineAtTwips(frame, curves, pixel.x() * 10 + 5, pixel.y() * 10 + 5));
    }

    // Declared before graph and so destroyed after it: the filter's callbacks read both frame and
    // curves through the fixture.
    GraphFrame frame;
    std::vector<DrawnCurve> curves;
    std::unique_ptr<QWidget> graph;
    QLabel* status = nullptr;
    GraphReadoutFilter* filter = nullptr;
    std::vector<QString> copied;
};

TEST_F(GraphReadoutFilterTest, MovingOverThePlotShowsTheLineInTheStatusAndTooltip) {
    const QPoint at1MHz(260, 300); // x = 2605 twips, just above 1 MHz
    QTest::mouseMove(graph.get(), at1MHz);
    const QString expected = lineAtPixel(at1MHz);
    EXPECT_TRUE(expected.startsWith(QStringLiteral("f = 1.007 MHz | Black (run1.txt): |Z| = ")))
        << expected.toStdString();
    EXPECT_EQ(status->text(), expected);
    EXPECT_EQ(graph->toolTip(), expected);
    EXPECT_EQ(filter->currentLine(), expected);

    QTest::mouseMove(graph.get(), QPoint(580, 300)); // 10^8 Hz and a little
    EXPECT_EQ(status->text(), lineAtPixel(QPoint(580, 300)));
    EXPECT_NE(status->text(), expected);
}

TEST_F(GraphReadoutFilterTest, OutsideThePlotOrAfterLeavingThereIsNoLine) {
    QTest::mouseMove(graph.get(), QPoint(400, 300));
    ASSERT_FALSE(status->text().isEmpty());
    // 505 twips, left of the plot's edge at 1000.
    QTest::mouseMove(graph.get(), QPoint(50, 300)); // among the impedance labels
    EXPECT_EQ(status->text(), QString());
    EXPECT_EQ(graph->toolTip(), QString());

    // Back on the plot first, so that there is a line for the leave event to clear.
    QTest::mouseMove(graph.get(), QPoint(400, 300));
    ASSERT_FALSE(status->text().isEmpty());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(graph.get(), &leave);
    EXPECT_EQ(status->text(), QString());
    EXPECT_EQ(graph->toolTip(), QString());
}

TEST_F(GraphReadoutFilterTest, ClickingCopiesTheLineThereAndOutsideCopiesNothing) {
    const QPoint point(700, 500);
    QTest::mouseClick(graph.get(), Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lineAtPixel(point));
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], lineAtPixel(point));

    // 9205 twips, just right of the plot's end at 9000, while the height is still within it.
    QTest::mouseClick(graph.get(), Qt::LeftButton, Qt::NoModifier, QPoint(920, 300));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lineAtPixel(point));
    // This point is on the plot, so only the button can be the reason that nothing is copied.
    QTest::mouseClick(graph.get(), Qt::RightButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lineAtPixel(point));
    EXPECT_EQ(copied.size(), 1u);
}

TEST_F(GraphReadoutFilterTest, TwipsFollowTheWidgetsSize) {
    graph->resize(1902, 1524); // 5 twips a pixel
    // Made after the resize, from the new size. Results are pixel centres: (519 + 0.5) * 5 =
    // 2597.5 across and (1199 + 0.5) * 5 = 5997.5 down.
    const GraphReadoutFilter::TwipsAt twipsAt = twipsScaledToWidget(*graph, 9510, 7620);
    EXPECT_EQ(twipsAt(QPoint(0, 0)), QPointF(2.5, 2.5));
    EXPECT_EQ(twipsAt(QPoint(519, 1199)), QPointF(2597.5, 5997.5));
}

} // namespace
} // namespace bypass
