/*
 * Converts twips to screen pixels and keeps controls at the bottom of a window that grows.
 * placeAlongBottom stores the designed place on the control as dynamic properties, and
 * placeAlongBottomAgain recognises controls by them, so no separate list is kept.
 */
#include "graph/window_twips.h"

#include "graph/canvas.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace bypass {

namespace {

constexpr const char* designedPlace = "designedPlace";
constexpr const char* designedClientSize = "designedClientSize";

// Half the extra width and all the extra height are added: a client grown from 800 by 500 to 1000
// by 600 moves the control 100 right and 100 down. Starting from the designed place each time
// keeps repeated calls from adding up.
void placeForWindowSize(QWidget& control, QSize client) {
    const QRect designed = control.property(designedPlace).toRect();
    const QSize designedClient = control.property(designedClientSize).toSize();
    control.setGeometry(designed.translated((client.width() - designedClient.width()) / 2,
                                            client.height() - designedClient.height()));
}

double screenDotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
}

} // namespace

int screenPixels(int twips) {
    // Rounded to nearest: at 96 dots per inch, 100 twips is 6.67 and becomes 7 pixels.
    return static_cast<int>(std::lround(twips * screenDotsPerInch() / twipsPerInch));
}

QRect screenRect(int leftTwips, int topTwips, int widthTwips, int heightTwips) {
    return QRect(screenPixels(leftTwips), screenPixels(topTwips), screenPixels(widthTwips),
                 screenPixels(heightTwips));
}

void placeAlongBottom(QWidget& control, QRect designed, QSize designedClient) {
    control.setProperty(designedPlace, designed);
    control.setProperty(designedClientSize, designedClient);
    const QWidget* window = control.parentWidget();
    placeForWindowSize(control, window != nullptr ? window->size() : designedClient);
}

void placeAlongBottomAgain(QWidget& window) {
    for (QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->property(designedPlace).isValid()) {
            placeForWindowSize(*child, window.size());
        }
    }
}

} // namespace bypass
