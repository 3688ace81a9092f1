// At 200 % on a 1920 x 1080 screen the main window's client area is taller
// than the screen: the window stays on the screen, its layout keeps its
// places and scrolls, and every control can be brought into view.
#include "tests/mainwindow/form1_fixture.h"

#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/step_response_window.h"
#include "graph/text_report_dialog.h"
#include "mainwindow/net_dialog.h"
#include "mainwindow/optimise_dialog.h"
#include "mainwindow/rail_target_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace bypass {
namespace {

// Checks, on a screen of 960 x 540 points, that the main window gives up height rather than run
// off the screen and that its scroll area makes up for the loss. SetUp stores the primary screen
// and stops the test unless its size and resolution are the expected ones, as the fixed numbers
// below depend on them. onScreen and inView compare rectangles in global coordinates; everyControl
// changes the form's mode, so it runs before a position is read. The last test shows the other
// windows one at a time.
class ScaledScreenTest : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        screen = QGuiApplication::primaryScreen();
        ASSERT_EQ(screen->geometry(), QRect(0, 0, 960, 540)) << "1920 x 1080 at 200 %";
        ASSERT_EQ(screen->logicalDotsPerInch(), 96.0);
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QCoreApplication::processEvents();
    }
    // Where the user sees a control, in screen points.
    static QRect onScreen(const QWidget* widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    }
    // Shown whole: within the part of the window that shows the controls, and
    // on the screen.
    bool inView(const QWidget* widget) const {
        auto* scroll = qobject_cast<QScrollArea*>(form->centralWidget());
        // The viewport leaves out the scroll bars, so a control partly under one does not count as
        // shown. Without a scroll area the central widget itself is the shown part.
        const QWidget* shows = scroll != nullptr ? scroll->viewport() : form->centralWidget();
        return onScreen(shows).contains(onScreen(widget)) &&
               screen->availableGeometry().contains(onScreen(widget));
    }
    // Every control of the window, whichever mode shows it.
    std::vector<QWidget*> everyControl() {
        // Option4 comes first because Check1 is hidden until file mode is on; ticking Check1 then
        // reveals Text10 and Command5.
        click("Option4");
        click("Check1");
        // File mode hides these rows; showing them directly keeps the mode as it is.
        for (const char* name : {"Label2", "Text1", "Label6", "Label3", "Text2", "Label7"}) {
            control<QWidget>(name)->show();
        }
        std::vector<QWidget*> controls;
        // The search goes down into the frames too and returns hidden children; the name prefixes
        // sift out helpers such as the viewport inside Text9.
        for (QWidget* widget : control<QWidget>("client")->findChildren<QWidget*>()) {
            const QString name = widget->objectName();
            if (name.startsWith(QStringLiteral("Text")) ||
                name.startsWith(QStringLiteral("Label")) ||
                name.startsWith(QStringLiteral("Option")) ||
                name.startsWith(QStringLiteral("Command")) ||
                name.startsWith(QStringLiteral("Check")) ||
                name.startsWith(QStringLiteral("Frame"))) {
                controls.push_back(widget);
            }
        }
        return controls;
    }

    QScreen* screen = nullptr;
};

TEST_F(ScaledScreenTest, WindowStaysOnTheScreenWithTheLayoutInItsPlaces) {
    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(form->frameGeometry()))
        << "frame " << testing::PrintToString(form->frameGeometry());
    // The designed minimum is 539 points plus the menu bar, 562 with a bar of 23, which is more
    // than 540, so the minimum has to shrink along with the window.
    EXPECT_LE(form->minimumHeight(), available.height());
    EXPECT_LE(form->minimumWidth(), available.width());
    // The layout keeps its places; the client area scrolls down, not across.
    EXPECT_EQ(control<QWidget>("client")->size(), QSize(556, 539));
    auto* scroll = control<QScrollArea>("clientScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(control<QWidget>("Command1")->geometry(), QRect(464, 440, 73, 33));
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // The vertical bar takes its width from the window, so the window must be wider by that much,
    // as in 556 + 14 = 570, or the horizontal bar would appear.
    EXPECT_GE(scroll->viewport()->width(), 556);
}

TEST_F(ScaledScreenTest, ScrollBarBringsEveryControlIntoView) {
    const std::vector<QWidget*> controls = everyControl();
    // The loops below would pass on an empty list, so a change of names that empties the filter
    // must fail here.
    ASSERT_GE(controls.size(), 45u);
    auto* scroll = qobject_cast<QScrollArea*>(form->centralWidget());
    std::vector<const QWidget*> seen;
    // Two positions are enough: a control has to be whole at the top or at the bottom. With 481 of
    // 539 points in view the range is 58; Text9, from 440 to 513, is cut off at the top position
    // and whole at the bottom one.
    for (const QAbstractSlider::SliderAction action :
         {QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum}) {
        if (scroll != nullptr) {
            scroll->verticalScrollBar()->triggerAction(action);
        }
        for (const QWidget* widget : controls) {
            if (inView(widget)) {
                seen.push_back(widget);
            }
        }
    }
    for (const QWidget* widget : controls) {
        EXPECT_NE(std::find(seen.begin(), seen.end(), widget), seen.end())
            << widget->objectName().toStdString() << " is never in view";
    }
}

TEST_F(ScaledScreenTest, TabBringsEachControlItLandsOnIntoView) {
    everyControl();
    QWidget* first = box("Text1");
    first->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    QWidget* focused = first;
    // The count of 40 ends the walk if the focus does not come back to Text1.
    do {
        visited.push_back(focused->objectName().toStdString());
        EXPECT_TRUE(inView(focused)) << visited.back() << " is out of view";
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
    } while (focused != first && visited.size() < 40);
    // The walk could close early and still pass the loop, so these names prove that it reached the
    // top, the bottom and the option groups.
    for (const char* name : {"Command1", "Command2", "Text9", "Text10", "Text7", "Option9"}) {
        EXPECT_NE(std::find(visited.begin(), visited.end(), name), visited.end()) << name;
    }
}

// Every other window too: shown at 200 %, its whole frame lies on the screen's
// free area (the graph data window was designed 30 points past its bottom).
TEST_F(ScaledScreenTest, EveryWindowIsShownWithItsWholeFrameOnTheScreen) {
    const QRect available = screen->availableGeometry();
    NetDialog net{QString()};
    OptimiseDialog optimise{nullptr};
    RailTargetDialog rail;
    StepResponseWindow stepResponse;
    TextReportDialog report{QStringLiteral("Report"), QStringLiteral("text")};
    const std::pair<const char*, QWidget*> windows[] = {
        {"graph1", &form->graphWindow()},
        {"Form4", &form->graphDataWindow()},
        {"Net...", &net},
        {"Optimise...", &optimise},
        {"Target from rail...", &rail},
        {"Step Response", &stepResponse},
        {"text report", &report},
    };
    for (const auto& [name, window] : windows) {
        window->show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(available.contains(window->frameGeometry()))
            << name << ": frame " << testing::PrintToString(window->frameGeometry());
        EXPECT_GE(window->width(), window->minimumWidth()) << name;
        EXPECT_GE(window->height(), window->minimumHeight()) << name;
        window->hide();
    }
}

} // namespace
} // namespace bypass
