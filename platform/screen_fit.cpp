/*
 * Works out a rectangle that keeps a window's whole frame on the free area of its screen, and
 * applies it to widgets. The arithmetic sits in clientAreaOnScreen, which touches no widget;
 * keepOnScreen feeds it the window's geometry, frame margins and minimum size. An event filter
 * repeats this at each show event.
 */
#include "platform/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace bypass {

namespace {

// Fits its window whenever the window is shown.
class ScreenKeeper : public QObject {
  public:
    explicit ScreenKeeper(QWidget& window) : QObject(&window), window_(window) {
        window.installEventFilter(this);
    }

  protected:
    // Returns false so that the window still receives the show event itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Show) {
            keepOnScreen(window_);
        }
        return false;
    }

  private:
    QWidget& window_;
};

// The screen under the window's centre wins, then the window's own, then the primary one. With no
// screen the rectangle is empty, and keepOnScreen leaves the window alone.
QRect availableAreaFor(const QWidget& window) {
    const QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (screen == nullptr) {
        screen = window.screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

QRect clientAreaOnScreen(QRect client, QMargins frame, QRect available, int scrollBar,
                         QSize minimumClient) {
    const QRect designed = client.marginsAdded(frame);
    // Capped at the designed size, so a minimum larger than the design cannot enlarge the window.
    const QSize minimum = minimumClient.isValid()
                              ? QSize(minimumClient.width() + frame.left() + frame.right(),
                                      minimumClient.height() + frame.top() + frame.bottom())
                                    .boundedTo(designed.size())
                              : QSize(0, 0);
    // The minimum is applied last, so it wins over a smaller free area.
    QSize size = designed.size().boundedTo(available.size()).expandedTo(minimum);
    const bool cutShort = size.height() < designed.height();
    const bool cutNarrow = size.width() < designed.width();
    if (cutShort) {
        // With 300 wide, a bar of 17 and 310 free, the width becomes 310; a window already wider
        // than the free area keeps its width.
        size.setWidth(
            std::min(size.width() + scrollBar, std::max(available.width(), size.width())));
    }
    if (cutNarrow) {
        size.setHeight(
            std::min(size.height() + scrollBar, std::max(available.height(), size.height())));
    }
    // The right and bottom edges first, so that a window too large for the
    // free area keeps its top-left corner on it.
    int left = std::min(designed.left(), available.left() + available.width() - size.width());
    int top = std::min(designed.top(), available.top() + available.height() - size.height());
    left = std::max(left, available.left());
    top = std::max(top, available.top());
    return QRect(QPoint(left, top), size).marginsRemoved(frame);
}

QMargins windowFrameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    if (window.isVisible() && frame != client) {
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    }
    const int border = 4;
    return QMargins(border, window.style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border,
                    border);
}

void keepOnScreen(QWidget& window) {
    const QRect available = availableAreaFor(window);
    if (available.isEmpty()) {
        return;
    }
    const QRect client = window.geometry();
    const QRect placed =
        clientAreaOnScreen(client, windowFrameMargins(window), available, 0,
                           window.minimumSize().expandedTo(window.minimumSizeHint()));
    if (placed != client) {
        window.setGeometry(placed);
    }
}

void keepOnScreenWhenShown(QWidget& window) {
    // The window is the filter's QObject parent and deletes it, so the reference it holds does not
    // outlive the window.
    new ScreenKeeper(window);
}

} // namespace bypass
