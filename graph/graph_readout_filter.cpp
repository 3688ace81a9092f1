#include "graph/graph_readout_filter.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QToolTip>
#include <QWidget>

#include <utility>

namespace bypass {

GraphReadoutFilter::GraphReadoutFilter(QWidget& widget, TwipsAt twipsAt, LineAt lineAt,
                                       ShowLine showLine, Copied copied)
    : QObject(&widget), widget_(widget), twipsAt_(std::move(twipsAt)), lineAt_(std::move(lineAt)),
      showLine_(std::move(showLine)), copied_(std::move(copied)) {
    // Moves without a button held reach the widget only when it tracks them.
    widget_.setMouseTracking(true);
    widget_.installEventFilter(this);
}

bool GraphReadoutFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &widget_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        showLineAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        break;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressedAt_ = mouse->position().toPoint();
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A click copies; a drag (which pans the view) does not.
        if (mouse->button() == Qt::LeftButton && pressedAt_ &&
            (mouse->position().toPoint() - *pressedAt_).manhattanLength() <
                QApplication::startDragDistance()) {
            // The line where the click is, even if no move came before it.
            showLineAt(mouse->position().toPoint());
            if (!line_.isEmpty()) {
                QGuiApplication::clipboard()->setText(line_);
                if (copied_) {
                    copied_(line_);
                }
            }
        }
        pressedAt_.reset();
        break;
    }
    case QEvent::Leave:
        show(QString());
        break;
    default:
        break;
    }
    // The widget still sees every event.
    return false;
}

void GraphReadoutFilter::showLineAt(QPoint widgetPosition) {
    show(lineAt_(twipsAt_(widgetPosition)));
}

void GraphReadoutFilter::show(const QString& line) {
    if (line == line_) {
        return;
    }
    line_ = line;
    widget_.setToolTip(line_);
    // A tooltip already shown follows the pointer's line at once.
    if (QToolTip::isVisible()) {
        if (line_.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(QCursor::pos(), line_, &widget_);
        }
    }
    if (showLine_) {
        showLine_(line_);
    }
}

GraphReadoutFilter::TwipsAt twipsScaledToWidget(const QWidget& widget, int widthTwips,
                                                int heightTwips) {
    return [&widget, widthTwips, heightTwips](QPoint position) {
        const double width = widget.width() > 0 ? widget.width() : 1;
        const double height = widget.height() > 0 ? widget.height() : 1;
        // The centre of the pixel under the pointer.
        return QPointF((position.x() + 0.5) * widthTwips / width,
                       (position.y() + 0.5) * heightTwips / height);
    };
}

} // namespace bypass
