#include "mainwindow/screen_fit.h"

#include <QSize>

#include <algorithm>

namespace bypass {

QRect clientAreaOnScreen(QRect client, QMargins frame, QRect available, int scrollBar) {
    const QRect designed = client.marginsAdded(frame);
    QSize size = designed.size().boundedTo(available.size());
    const bool cutShort = size.height() < designed.height();
    const bool cutNarrow = size.width() < designed.width();
    if (cutShort) {
        size.setWidth(std::min(size.width() + scrollBar, available.width()));
    }
    if (cutNarrow) {
        size.setHeight(std::min(size.height() + scrollBar, available.height()));
    }
    // The right and bottom edges first, so that a window too large for the
    // free area keeps its top-left corner on it.
    int left = std::min(designed.left(), available.left() + available.width() - size.width());
    int top = std::min(designed.top(), available.top() + available.height() - size.height());
    left = std::max(left, available.left());
    top = std::max(top, available.top());
    return QRect(QPoint(left, top), size).marginsRemoved(frame);
}

} // namespace bypass
