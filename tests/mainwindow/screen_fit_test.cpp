// Where the main window's client area goes on a screen of a given free area.
#include "mainwindow/screen_fit.h"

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

} // namespace
} // namespace bypass
