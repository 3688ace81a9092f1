/*
 * Checks the graph window and the graph data window: their places and sizes, their buttons and
 * signals, their colours, and how what is drawn on the shared canvases reaches the screen. A
 * typical test builds a fresh pair of windows, draws on a canvas or works a control, and reads
 * back geometry, palettes, signal counts or pixels. Expected places go through screenRect, because
 * the screen's resolution is not fixed, and places in a grabbed picture are also multiplied by its
 * device pixel ratio. Run Another, Clear and End are seen here just as signals, while the grid
 * button changes the canvas directly.
 */
#include "graph/canvas_view.h"
#include "graph/graph_canvases.h"
#include "graph/graph_data_window.h"
#include "graph/graph_drawing.h"
#include "graph/graph_window.h"
#include "graph/window_twips.h"
#include "tests/graph/image_checks.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>

#include <gtest/gtest.h>

#include <ostream>

// Test failures show places as numbers.
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "(" << point.x() << ", " << point.y() << ")";
}

namespace bypass {
namespace {

const QColor white(255, 255, 255);
const QColor gray(210, 210, 210);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

// A std::string compares with a plain literal and prints readably when a check fails.
std::string text(const QString& s) {
    return s.toStdString();
}

// The name has the form #rrggbb, without alpha, so Qt::black and QColor(0, 0, 0) give the same
// text.
std::string colourName(QColor c) {
    return c.name().toStdString();
}

// How often a signal of sender has been emitted since the counter was made.
class Emissions {
  public:
    // The connection lasts as long as the sender and the lambda holds this, so a counter must stay
    // where it was made and the signal must not be emitted after the counter has gone. The call is
    // direct, so the count is up to date as soon as click() or close() returns.
    template <typename Sender, typename Signal> Emissions(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, sender, [this] { ++count_; });
    }
    int count() const { return count_; }

  private:
    int count_ = 0;
};

// Both windows on one pair of canvases, as the main window creates them.
struct GraphWindows {
    // Both windows are given the canvases, which must therefore come first here: members are built
    // in this order and destroyed in reverse.
    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};

    // Gives null when no button has this object name.
    QPushButton* button(const char* name) {
        return graph1.findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

TEST(GraphWindows, TakeTheirCaptionsClientAreasAndScreenPlaces) {
    GraphWindows windows;
    EXPECT_EQ(text(windows.graph1.windowTitle()),
              "Tessaro Bypass Capacitor Impedance Calculator Graphical Output");
    // QWidget::size() leaves out the window frame, so this is the client area: 634 by 508 pixels
    // at 96 dots per inch.
    EXPECT_EQ(windows.graph1.size(), screenRect(0, 0, 9510, 7620).size());
    EXPECT_EQ(text(windows.form4.windowTitle()), "Tessaro Bypass Cap Graph Data");
    EXPECT_EQ(windows.form4.size(), screenRect(0, 0, 6840, 6675).size());
    // Both are created hidden; the first completed run shows them.
    EXPECT_FALSE(windows.graph1.isVisible());
    EXPECT_FALSE(windows.form4.isVisible());
}

TEST(GraphWindows, HaveTheirClientAreasAtTheirScreenPlaces) {
    GraphWindows windows;
    // Shown twice, as after Run Another: the place holds each time.
    for (int shown = 1; shown <= 2; ++shown) {
        SCOPED_TRACE(shown);
        windows.graph1.show();
        windows.form4.show();
        // mapToGlobal of the origin gives the corner of the client area, whereas pos() would give
        // that of the frame.
        const QRect graphClient(windows.graph1.mapToGlobal(QPoint(0, 0)), windows.graph1.size());
        const QRect dataClient(windows.form4.mapToGlobal(QPoint(0, 0)), windows.form4.size());
        EXPECT_EQ(graphClient.topLeft(), screenRect(330, 480, 0, 0).topLeft());
        EXPECT_EQ(dataClient.topLeft(), screenRect(4530, 1650, 0, 0).topLeft());
        // The frame lies around the client area, not at its place.
        EXPECT_TRUE(windows.graph1.frameGeometry().contains(graphClient));
        EXPECT_TRUE(windows.form4.frameGeometry().contains(dataClient));
        // The data window opens over the right-hand part of the graph window.
        EXPECT_TRUE(graphClient.intersects(dataClient));
        // At 15 twips a pixel the graph window spans 22 to 656 across and the data window 302 to
        // 758, so they overlap and the data window sticks out on the right.
        EXPECT_GT(dataClient.left(), graphClient.left());
        EXPECT_GT(dataClient.right(), graphClient.right());
        windows.graph1.hide();
        windows.form4.hide();
    }
}

TEST(GraphWindows, ConvertTwipsAtTheScreensLogicalResolution) {
    // 1440 twips to the inch: 15 twips a pixel at 96 dots per inch.
    const double dotsPerInch = QGuiApplication::primaryScreen()->logicalDotsPerInch();
    // Both values are rounded to the nearest whole pixel: at 96 dots per inch they are 96 and 508.
    EXPECT_EQ(screenPixels(1440), qRound(dotsPerInch));
    EXPECT_EQ(screenPixels(7620), qRound(7620 * dotsPerInch / 1440));
}

// The name is both the button's object name and the suffix of the test's name, so it must be
// unique and made of letters, digits or underscores. Top and height are not here because the
// buttons share them.
struct ButtonCase {
    const char* name;
    const char* caption;
    int leftTwips;
    int widthTwips;
};

class GraphWindowButton : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(GraphWindowButton, SitsAlongTheBottomEdgeWithItsCaptionAndTheWindowsFont) {
    GraphWindows windows;
    const ButtonCase& c = GetParam();
    QPushButton* button = windows.button(c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(text(button->text()), c.caption);
    // At 96 dots per inch the row starts 472 pixels down and is 25 high, which leaves 11 of the
    // window's 508 pixels below it.
    EXPECT_EQ(button->geometry(), screenRect(c.leftTwips, 7080, c.widthTwips, 375));
    EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 8.25);
    EXPECT_TRUE(button->font().bold());
}

// The ampersand marks the letter of the keyboard shortcut; text() returns it with the caption, so
// it belongs in the expected string.
INSTANTIATE_TEST_SUITE_P(GraphWindows, GraphWindowButton,
                         ::testing::Values(ButtonCase{"Command5", "Show &Grid", 240, 1335},
                                           ButtonCase{"Command2", "&Run Another", 2400, 1335},
                                           ButtonCase{"Command1", "&Clear graph", 3960, 1335},
                                           ButtonCase{"Command4", "&Print Graph", 6600, 1335},
                                           ButtonCase{"Command3", "&End", 8160, 855}),
                         [](const auto& info) { return std::string(info.param.name); });

// Qt signals are member functions, so a case can hold a pointer to the one it expects and the test
// can compare it with each candidate.
struct SignalCase {
    const char* button;
    void (GraphWindow::*signal)();
};

class GraphWindowCommand : public ::testing::TestWithParam<SignalCase> {};

TEST_P(GraphWindowCommand, IsLeftToTheMainWindowThroughItsOwnSignal) {
    GraphWindows windows;
    Emissions runAnother(&windows.graph1, &GraphWindow::runAnotherClicked);
    Emissions clearGraph(&windows.graph1, &GraphWindow::clearGraphClicked);
    Emissions end(&windows.graph1, &GraphWindow::endClicked);
    Emissions closing(&windows.graph1, &GraphWindow::closeRequested);
    // Something has to be on the canvas first, or a button that wrongly erased it would leave the
    // picture unchanged.
    windows.canvases.graph.line(0, 0, 9000, 7000);
    const QImage before = windows.canvases.graph.image().copy();

    windows.button(GetParam().button)->click();

    const auto& signal = GetParam().signal;
    // One expectation per signal, so a click that emitted a second signal as well would fail too.
    EXPECT_EQ(runAnother.count(), signal == &GraphWindow::runAnotherClicked ? 1 : 0);
    EXPECT_EQ(clearGraph.count(), signal == &GraphWindow::clearGraphClicked ? 1 : 0);
    EXPECT_EQ(end.count(), signal == &GraphWindow::endClicked ? 1 : 0);
    // End has a signal of its own and must not arrive as a request to close the window.
    EXPECT_EQ(closing.count(), 0);
    // The window itself neither draws nor erases anything for these.
    EXPECT_TRUE(windows.canvases.graph.image() == before);
}

// The grid button is not among these, since the window carries out that command itself, as the
// next test shows.
INSTANTIATE_TEST_SUITE_P(GraphWindows, GraphWindowCommand,
                         ::testing::Values(SignalCase{"Command2", &GraphWindow::runAnotherClicked},
                                           SignalCase{"Command1", &GraphWindow::clearGraphClicked},
                                           SignalCase{"Command3", &GraphWindow::endClicked}),
                         [](const auto& info) { return std::string(info.param.button); });

TEST(GraphWindows, ShowGridDrawsTheGridOnTheCanvasInBlack) {
    GraphWindows windows;
    // Red and a plot top of 0 are deliberately not what the grid leaves behind, so the black and
    // the 800 found afterwards must come from the click.
    windows.canvases.graph.setForeground(red);
    windows.canvases.frame.plotTop = 0;
    // The plot's top edge is drawn by the grid only.
    EXPECT_EQ(graph_test::colourAt(windows.canvases.graph, 5000, 800), colourName(white));
    windows.button("Command5")->click();
    EXPECT_EQ(graph_test::colourAt(windows.canvases.graph, 5000, 800), colourName(Qt::black));
    EXPECT_EQ(windows.canvases.frame.plotTop, 800);
    EXPECT_EQ(colourName(windows.canvases.graph.foreground()), colourName(Qt::black));
}

TEST(GraphWindows, FrameCloseKeepsTheWindowOpenAndAsksTheMainWindow) {
    GraphWindows windows;
    windows.graph1.show();
    windows.form4.show();
    Emissions graphClosing(&windows.graph1, &GraphWindow::closeRequested);
    Emissions dataClosing(&windows.form4, &GraphDataWindow::closeRequested);

    // close() returns false when the window refuses the close event. Each window reports through
    // its own signal, so closing one must leave the other's count alone.
    EXPECT_FALSE(windows.graph1.close());
    EXPECT_EQ(graphClosing.count(), 1);
    EXPECT_EQ(dataClosing.count(), 0);
    EXPECT_FALSE(windows.form4.close());
    EXPECT_EQ(dataClosing.count(), 1);
    EXPECT_TRUE(windows.graph1.isVisible());
    EXPECT_TRUE(windows.form4.isVisible());
}

TEST(GraphDataWindow, HasTheCommentsLabelAndAnEditableCommentsBoxInFrontOfTheLegend) {
    GraphWindows windows;
    auto* label2 = windows.form4.findChild<QLabel*>(QStringLiteral("Label2"));
    auto* text2 = windows.form4.findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    ASSERT_NE(label2, nullptr);
    ASSERT_NE(text2, nullptr);
    EXPECT_EQ(text(label2->text()), "Comments");
    EXPECT_EQ(label2->geometry(), screenRect(120, 3480, 1815, 255));
    EXPECT_EQ(text2->geometry(), screenRect(120, 3840, 6495, 2655));
    EXPECT_FALSE(text2->isReadOnly());
    EXPECT_EQ(text2->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text2->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text2->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(colourName(text2->palette().color(QPalette::Text)), colourName(Qt::black));
    // In front of the canvas: the view is the first child, painted first.
    const auto* view = windows.form4.findChild<CanvasView*>();
    ASSERT_NE(view, nullptr);
    // Sibling widgets are painted in the order of the child list, so a later child covers an
    // earlier one. The cast just lets indexOf take the pointer; nothing is changed through it.
    EXPECT_LT(windows.form4.children().indexOf(const_cast<CanvasView*>(view)),
              windows.form4.children().indexOf(text2));

    // Read back both through comments() and from the box itself, so the two cannot drift apart,
    // and the line break must survive.
    windows.form4.setComments(QStringLiteral("line one\nline two"));
    EXPECT_EQ(text(windows.form4.comments()), "line one\nline two");
    EXPECT_EQ(text(text2->toPlainText()), "line one\nline two");
}

struct BackgroundCase {
    const char* what;
    QColor colour;
};

class GraphWindowBackground : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(GraphWindowBackground, ErasesBothCanvasesAndColoursTheWindowsLabelAndBox) {
    GraphWindows windows;
    const QColor colour = GetParam().colour;
    // The red lines give the erasing something to remove; on blank canvases the white case could
    // pass without any erasing.
    windows.canvases.graph.line(0, 0, 9000, 7000, red);
    windows.canvases.legend.line(0, 0, 6000, 6000, red);

    windows.graph1.setGraphBackground(colour);
    windows.form4.setGraphBackground(colour);

    const QImage& graph = windows.canvases.graph.image();
    const QImage& legend = windows.canvases.legend.image();
    // Equal to the whole area means that not one pixel of the red line is left.
    EXPECT_EQ(graph_test::countPixels(graph, colour), graph.width() * graph.height());
    EXPECT_EQ(graph_test::countPixels(legend, colour), legend.width() * legend.height());
    EXPECT_EQ(colourName(windows.graph1.palette().color(QPalette::Window)), colourName(colour));
    EXPECT_EQ(colourName(windows.form4.palette().color(QPalette::Window)), colourName(colour));
    auto* label2 = windows.form4.findChild<QLabel*>(QStringLiteral("Label2"));
    auto* text2 = windows.form4.findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    EXPECT_EQ(colourName(label2->palette().color(QPalette::Window)), colourName(colour));
    // A label does not paint its own background unless this is on, so the palette colour alone
    // would not show.
    EXPECT_TRUE(label2->autoFillBackground());
    // A text box fills its background from the Base role, not from Window as the label does. Its
    // text has to stay black on either colour.
    EXPECT_EQ(colourName(text2->palette().color(QPalette::Base)), colourName(colour));
    EXPECT_EQ(colourName(text2->palette().color(QPalette::Text)), colourName(Qt::black));
}

INSTANTIATE_TEST_SUITE_P(GraphWindows, GraphWindowBackground,
                         ::testing::Values(BackgroundCase{"Gray", gray},
                                           BackgroundCase{"White", white}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(GraphWindows, ShowWhatWasDrawnOnTheCanvasesWhileTheyWereHidden) {
    GraphWindows windows;
    windows.graph1.show();
    windows.form4.show();
    (void)windows.graph1.grab();
    windows.graph1.hide();
    windows.form4.hide();
    // A red block at the middle of the graph canvas and in the legend's top
    // rows, drawn while both windows are hidden.
    for (float y = 3000; y < 3300; y += 4) {
        windows.canvases.graph.line(4000, y, 4600, y, red);
    }
    for (float y = 600; y < 900; y += 4) {
        windows.canvases.legend.line(1000, y, 1600, y, red);
    }
    windows.graph1.show();
    windows.form4.show();

    const QImage graph = windows.graph1.grab().toImage();
    const QImage legend = windows.form4.grab().toImage();
    // The sampled points are the centres of the blocks: 4300 lies midway from 4000 to 4600 and
    // 3150 midway from 3000 to 3300. The grabbed picture is in device pixels, hence the ratio.
    const QPoint graphMiddle = screenRect(4300, 3150, 0, 0).topLeft() * graph.devicePixelRatio();
    const QPoint legendMiddle = screenRect(1300, 750, 0, 0).topLeft() * legend.devicePixelRatio();
    EXPECT_EQ(colourName(graph.pixelColor(graphMiddle)), colourName(red));
    EXPECT_EQ(colourName(legend.pixelColor(legendMiddle)), colourName(red));
    // Away from the block the white canvas shows.
    EXPECT_EQ(colourName(graph.pixelColor(graphMiddle + QPoint(0, 60))), colourName(white));
}

TEST(GraphWindows, ShowOnePixelCurvesInTheirFullColour) {
    GraphWindows windows;
    // Single one-pixel lines, a third of a screen pixel thick: averaged down
    // they would show as pale tints.
    windows.canvases.graph.line(1000, 3000, 9000, 3000, red);
    windows.canvases.graph.line(5000, 1000, 5000, 5000, blue);
    windows.graph1.show();
    const QImage graph = windows.graph1.grab().toImage();
    const double ratio = graph.devicePixelRatio();
    // Looks for an exact match, since a tint would mean the line was averaged with the white
    // around it. The few pixels searched on either side allow for rounding of the line's place.
    auto columnHas = [&](int x, int fromY, int toY, QColor colour) {
        for (int y = fromY; y <= toY; ++y) {
            if (graph.pixelColor(x, y) == colour) {
                return true;
            }
        }
        return false;
    };
    // The lines cross at (5000, 3000). Each is sampled away from there, red at x 3000 and blue at
    // y 2000, so neither can hide the other.
    const QPoint across = screenRect(3000, 3000, 0, 0).topLeft() * ratio;
    EXPECT_TRUE(columnHas(across.x(), across.y() - 2, across.y() + 2, red));
    const QPoint down = screenRect(5000, 2000, 0, 0).topLeft() * ratio;
    bool blueFound = false;
    for (int x = down.x() - 2; x <= down.x() + 2; ++x) {
        blueFound = blueFound || graph.pixelColor(x, down.y()) == blue;
    }
    EXPECT_TRUE(blueFound);
}

TEST(GraphDataWindow, CutsALongFileNameInItsMiddleAndShowsItWholeInAToolTip) {
    GraphWindows windows;
    const std::string longName = "/home/designer/projects/board-rev-c/power/decoupling/"
                                 "vcore-bank-final-after-review-with-layout.txt";
    // Runs 1 and 2 put the two names on separate rows of the legend, which the points at 450 and
    // 700 twips down pick out.
    drawgraphframe(windows.canvases.frame, windows.canvases.graph, windows.canvases.legend, 1,
                   longName);
    drawgraphframe(windows.canvases.frame, windows.canvases.graph, windows.canvases.legend, 2,
                   "short.txt");
    windows.form4.show();
    auto* view = windows.form4.findChild<CanvasView*>();
    ASSERT_NE(view, nullptr);
    const QPoint onLongName = screenRect(2500, 450, 0, 0).topLeft();
    const QPoint onShortName = screenRect(1600, 700, 0, 0).topLeft();
    EXPECT_EQ(text(view->toolTipAt(onLongName)), longName);
    // A name that fits is already shown whole, so it gets no tool tip.
    EXPECT_EQ(text(view->toolTipAt(onShortName)), "");

    // Sends the event Qt sends when the pointer rests on a widget, so the path from the event to
    // the shown tip is tested and not just toolTipAt().
    QHelpEvent help(QEvent::ToolTip, onLongName, view->mapToGlobal(onLongName));
    QApplication::sendEvent(view, &help);
    EXPECT_EQ(text(QToolTip::text()), longName);
    // The tool tip belongs to the whole application and would otherwise still be up in later
    // tests.
    QToolTip::hideText();

    // Nothing of the name shows right of where the comments box ends.
    const QImage legend = windows.form4.grab().toImage();
    const double ratio = legend.devicePixelRatio();
    // The comments box ends at 120 + 6495 = 6615 twips. The strip runs from 6640 to 6820, just
    // inside the window's 6840, at the height of the long name's row.
    const QRect row = screenRect(6640, 400, 180, 200);
    const QRect beyond(row.topLeft() * ratio, row.size() * ratio);
    EXPECT_TRUE(graph_test::inkBox(legend.copy(beyond), white).isEmpty());
}

// A dark desktop theme must not give the graph data window light words on
// its white background.
TEST(GraphDataWindow, ShowsItsWordsInBlackUnderADarkTheme) {
    // The palette is shared by the whole application. It is put back right after the grab and
    // before the checks, which work on the picture, so later tests are not left with dark colours.
    const QPalette before = QApplication::palette();
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
        dark.setColor(role, QColor(30, 30, 35));
    }
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, QColor(230, 230, 230));
    }
    // Set before the windows are made, so that they are created under the dark theme.
    QApplication::setPalette(dark);
    GraphWindows windows;
    windows.form4.setComments(QStringLiteral("Decoupling for U7"));
    windows.form4.show();
    const QImage shown = windows.form4.grab().toImage();
    QApplication::setPalette(before);

    const double ratio = shown.devicePixelRatio();
    // Counts pixels with a lightness below 80 of 255. The theme's light words, at 230, would not
    // count, but its dark background would, so the count means words only where the background is
    // known to be white.
    auto darkInk = [&](QRect twips) {
        const QRect pixels(twips.topLeft() * ratio, twips.size() * ratio);
        int count = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                count += shown.pixelColor(x, y).lightness() < 80 ? 1 : 0;
            }
        }
        return count;
    };
    // This point is inside the label's area, to the right of its word, and shows that the
    // background there is white and not the theme's dark one.
    EXPECT_EQ(colourName(shown.pixelColor(screenRect(1500, 3500, 0, 0).topLeft() * ratio)),
              colourName(white));
    EXPECT_GT(darkInk(screenRect(120, 3480, 1815, 255)), 20) << "the Comments label";
    // The area lies inside the comments box, over the start of its first line.
    EXPECT_GT(darkInk(screenRect(240, 3900, 3000, 250)), 20) << "the comments";
}

} // namespace
} // namespace bypass
