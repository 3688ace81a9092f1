// Where a window's client area goes on a screen of a given free area: the
// main window, whose layout scrolls, and windows with a minimum size.
#include "platform/screen_fit.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}

namespace bypass {
namespace {

struct FitCase {
    const char* name;
    QRect available;
    QRect expected;
};

// The main window's client area with its menu bar at 96 dots per inch, a
// frame of a 28-point title bar and 4-point borders, 14-point scroll bars.
const QRect designed(4, 72, 556, 562);
const QMargins frame(4, 32, 4, 4);
const int scrollBar = 14;

const FitCase fitCases[] = {
    // Room enough: exactly as designed.
    {"LargeScreen", QRect(0, 0, 1920, 1080), designed},
    {"JustRoomEnough", QRect(0, 40, 564, 598), designed},
    // Off the bottom or the right: moved back, no further than needed.
    {"ShortScreen", QRect(0, 0, 800, 600), QRect(4, 34, 556, 562)},
    {"NarrowScreen", QRect(0, 0, 500, 1080), QRect(4, 72, 492, 576)},
    {"PanelOnTheLeft", QRect(64, 0, 1856, 1080), QRect(68, 72, 556, 562)},
    {"PanelAtTheTop", QRect(0, 60, 1920, 1020), QRect(4, 92, 556, 562)},
    // Shorter than the window: as tall as the free area, a scroll bar wider.
    {"TwoHundredPercentFullHd", QRect(0, 0, 960, 540), QRect(4, 32, 570, 504)},
    {"TwoHundredPercentWithPanel", QRect(0, 27, 960, 513), QRect(4, 59, 570, 477)},
    // Smaller both ways: the whole free area.
    {"Tiny", QRect(0, 0, 320, 240), QRect(4, 32, 312, 204)},
};

class ClientAreaOnScreen : public testing::TestWithParam<FitCase> {};

TEST_P(ClientAreaOnScreen, IsAsDesignedWhereItFitsAndOnTheFreeAreaOtherwise) {
    const FitCase& c = GetParam();
    const QRect placed = clientAreaOnScreen(designed, frame, c.available, scrollBar);
    EXPECT_EQ(placed, c.expected);
    EXPECT_TRUE(c.available.contains(placed.marginsAdded(frame)));
}

INSTANTIATE_TEST_SUITE_P(Table, ClientAreaOnScreen, testing::ValuesIn(fitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The graph window's client area at 96 dots per inch, resizable down to three
// quarters of its design, with the same frame.
const QRect graphDesigned(22, 32, 634, 508);
const QSize graphMinimum(476, 381);

struct MinimumCase {
    const char* name;
    QRect available;
    QRect expected;
};

const MinimumCase minimumCases[] = {
    {"RoomEnough", QRect(0, 0, 1920, 1080), graphDesigned},
    // 1920 x 1080 at 200 %: moved up to the top, a little shorter.
    {"TwoHundredPercentFullHd", QRect(0, 0, 960, 540), QRect(22, 32, 634, 504)},
    {"TwoHundredPercentWithPanel", QRect(0, 27, 960, 513), QRect(22, 59, 634, 477)},
    // Narrower than the window: as wide as the free area, as tall as designed.
    {"OffTheRight", QRect(0, 0, 600, 1080), QRect(4, 32, 592, 508)},
    // Smaller than the minimum both ways: the minimum, its corner on the area.
    {"Tiny", QRect(10, 20, 320, 240), QRect(14, 52, 476, 381)},
};

class ClientAreaAboveMinimum : public testing::TestWithParam<MinimumCase> {};

TEST_P(ClientAreaAboveMinimum, IsMovedBeforeItIsMadeSmallerAndNeverBelowTheMinimum) {
    const MinimumCase& c = GetParam();
    const QRect placed = clientAreaOnScreen(graphDesigned, frame, c.available, 0, graphMinimum);
    EXPECT_EQ(placed, c.expected);
    EXPECT_GE(placed.width(), graphMinimum.width());
    EXPECT_GE(placed.height(), graphMinimum.height());
    const QRect whole = placed.marginsAdded(frame);
    if (c.available.width() >= graphMinimum.width() + 8 &&
        c.available.height() >= graphMinimum.height() + 36) {
        EXPECT_TRUE(c.available.contains(whole));
    } else {
        EXPECT_EQ(whole.topLeft(), c.available.topLeft());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ClientAreaAboveMinimum, testing::ValuesIn(minimumCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A real window shown partly off the screen comes back onto its free area.
TEST(KeepOnScreenWhenShown, MovesAWindowShownPartlyOffTheScreenOntoIt) {
    QWidget window;
    keepOnScreenWhenShown(window);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    window.setMinimumSize(200, 150);
    window.setGeometry(available.right() - 100, available.bottom() - 50, 300, 200);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << testing::PrintToString(window.frameGeometry());
    EXPECT_EQ(window.size(), QSize(300, 200)) << "moved, not made smaller";
    window.hide();
    // Shown again somewhere else off the screen: moved again.
    window.move(available.left() - 250, available.top() + 10);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(available.contains(window.frameGeometry()));
}

} // namespace
} // namespace bypass
