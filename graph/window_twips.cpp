#include "graph/window_twips.h"

#include "graph/canvas.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace bypass {

namespace {

double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

int screenPixels(int twips) {
    return static_cast<int>(std::lround(twips * screenDotsPerInch() / twipsPerInch));
}

QRect screenRect(int leftTwips, int topTwips, int widthTwips, int heightTwips) {
    return QRect(screenPixels(leftTwips), screenPixels(topTwips), screenPixels(widthTwips),
                 screenPixels(heightTwips));
}

} // namespace bypass
