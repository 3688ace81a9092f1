/*
 * Turns the wheel, mouse and key events of one widget into views of the graph. eventFilter works
 * out a new view and hands it to setView, the one place that changes the current view and reports
 * it. A drag lives in three members: the press stores the position and the view, moves read them,
 * and the release clears them.
 */
#include "graph/zoom_pan.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace bypass {

ZoomPanControl::ZoomPanControl(QWidget& widget, PlotRect plotRect, Changed changed)
    : QObject(&widget), widget_(widget), plotRect_(std::move(plotRect)),
      changed_(std::move(changed)) {
    widget_.installEventFilter(this);
}

void ZoomPanControl::setView(const PlotViewFrame& view) {
    // An unchanged view is not reported, so Home pressed in the fixed frame causes no repaint
    // through the callback.
    if (view == view_) {
        return;
    }
    view_ = view;
    if (changed_) {
        changed_(view_);
    }
}

// The vertical fraction counts upwards, against the widget's y. With the plot from x 100 and 400
// wide, x 200 gives 0.25 and x 50 is held at 0. A plot without area gives the middle, which avoids
// dividing by zero.
QPointF ZoomPanControl::plotFractions(QPointF position) const {
    const QRectF plot = plotRect_();
    if (plot.width() <= 0 || plot.height() <= 0) {
        return QPointF(0.5, 0.5);
    }
    return QPointF(std::clamp((position.x() - plot.left()) / plot.width(), 0.0, 1.0),
                   std::clamp((plot.bottom() - position.y()) / plot.height(), 0.0, 1.0));
}

bool ZoomPanControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &widget_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Qt reports 120 for one notch, and finer wheels report parts of it: 60 is half a notch
        // and zooms by the square root of 1.25, about 1.118.
        const double notches = wheel->angleDelta().y() / 120.0;
        if (notches != 0) {
            const QPointF at = plotFractions(wheel->position());
            setView(zoomAbout(view_, at.x(), at.y(), std::pow(notchFactor, notches)));
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressedAt_ = mouse->position();
            viewAtPress_ = view_;
            dragging_ = false;
        }
        // The press is only noted, and the widget still receives it.
        return false;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!pressedAt_ || !(mouse->buttons() & Qt::LeftButton)) {
            return false;
        }
        const QPointF moved = mouse->position() - *pressedAt_;
        // Until the pointer has gone the system's drag distance this may still be a click. Once
        // dragging, moves back towards the start count too.
        if (!dragging_ && moved.manhattanLength() < QApplication::startDragDistance()) {
            return false;
        }
        dragging_ = true;
        widget_.setCursor(Qt::ClosedHandCursor);
        // Panning starts from the view at the press, since the movement is measured from there;
        // using the current view would add each move again. On a plot 400 wide, 100 pixels to the
        // right shifts the view by -0.25.
        const QRectF plot = plotRect_();
        if (plot.width() > 0 && plot.height() > 0) {
            // The graph follows the pointer.
            setView(pan(viewAtPress_, -moved.x() / plot.width(), moved.y() / plot.height()));
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            pressedAt_.reset();
            if (dragging_) {
                widget_.unsetCursor();
            }
            dragging_ = false;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            setView(resetView());
            return true;
        }
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Home:
            setView(resetView());
            return true;
        case Qt::Key_Plus:
        // The = key counts as +, which shares it on many keyboards, so Shift is not needed.
        case Qt::Key_Equal:
            setView(zoomAbout(view_, 0.5, 0.5, notchFactor));
            return true;
        case Qt::Key_Minus:
            setView(zoomAbout(view_, 0.5, 0.5, 1 / notchFactor));
            return true;
        default:
            return false;
        }
    }
    default:
        return false;
    }
}

} // namespace bypass
