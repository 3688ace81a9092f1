/*
 * Shows a canvas through a cached picture at the screen's resolution. Painting and tool tips both
 * go through updatePicture, which redraws only when the canvas's revision, the target size, the
 * pixel ratio or a stale mark calls for it. The overlay and the marker are painted over that
 * picture on each paint event, so changing them costs no redraw of the drawing. pixelsPerTwip and
 * pageOffset define the one mapping between canvas and view that all of this shares.
 */
#include "graph/canvas_view.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QToolTip>

#include <cmath>

#include <utility>

namespace bypass {

CanvasView::CanvasView(const Canvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
    // The picture covers the whole view; nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Dropping the picture forces a fresh one: this edge changes neither the canvas's revision nor the
// view's size, so updatePicture would not notice it otherwise.
void CanvasView::setTextRightEdge(int twips) {
    textRightEdgeTwips_ = twips;
    picture_ = QImage();
    update();
}

void CanvasView::setPageFit(int contentBottomTwips, int reservedPixels) {
    contentBottomTwips_ = contentBottomTwips;
    reservedPixels_ = reservedPixels;
    update();
}

// A canvas of 14400 x 7200 twips in a view of 1000 x 400 pixels, nothing reserved: the full width
// would need 500 pixels of height, so the height decides and the result is 400 / 7200, about
// 0.056. Where the reserved strip leaves no room, the width decides, which avoids a zero or
// negative scale.
double CanvasView::pixelsPerTwip() const {
    const double across = static_cast<double>(width()) / canvas_.widthTwips();
    const int contentTwips = contentBottomTwips_ > 0 ? contentBottomTwips_ : canvas_.heightTwips();
    const double room = height() - reservedPixels_;
    // A pixel's rounding either way still counts as fitting.
    if (across * contentTwips <= room + 1 || room <= 0) {
        return across;
    }
    return room / contentTwips;
}

QPointF CanvasView::pageOffset() const {
    // Whole pixels, so the picture is drawn on the view's own grid.
    return QPointF(std::floor((width() - pixelsPerTwip() * canvas_.widthTwips()) / 2 + 0.5), 0);
}

QPointF CanvasView::twipsAt(QPointF viewPosition) const {
    return (viewPosition - pageOffset()) / pixelsPerTwip();
}

QPointF CanvasView::viewAt(QPointF twips) const {
    return twips * pixelsPerTwip() + pageOffset();
}

void CanvasView::setScreenPainter(ScreenPainter painter) {
    screenPainter_ = std::move(painter);
    redraw();
}

// For changes the canvas's revision does not count, such as those in what a screen painter draws.
void CanvasView::redraw() {
    pictureStale_ = true;
    update();
}

void CanvasView::updatePicture() {
    const double ratio = devicePixelRatioF();
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    if (!pictureStale_ && !picture_.isNull() && pictureRevision_ == canvas_.revision() &&
        picture_.size() == target && picture_.devicePixelRatio() == ratio) {
        return;
    }
    pictureStale_ = false;
    picture_ = QImage(target, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    // Whatever the view shows beyond the canvas's edges, the canvas's own
    // background colour fills.
    picture_.fill(canvas_.background());
    ScreenDrawing how;
    how.pixelsPerTwip = pixelsPerTwip();
    how.devicePixelRatio = ratio;
    how.textRightEdgeTwips = textRightEdgeTwips_;
    QPainter painter(&picture_);
    const QPointF offset = pageOffset();
    painter.translate(offset);
    elided_ = screenPainter_ ? screenPainter_(painter, how) : paintForScreen(painter, canvas_, how);
    // The boxes come back relative to the canvas's corner; toolTipAt compares them with positions
    // in the view.
    for (ElidedText& text : elided_) {
        text.box.translate(offset);
    }
    painter.end();
    pictureRevision_ = canvas_.revision();
}

void CanvasView::paintEvent(QPaintEvent* event) {
    updatePicture();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), picture_);
    // Overlay and marker share this painter, so an overlay has to leave its transform as it found
    // it or the marker lands elsewhere.
    painter.translate(pageOffset());
    if (overlay_) {
        overlay_(painter, pixelsPerTwip());
    }
    if (marker_) {
        const double scale = pixelsPerTwip();
        QPen pen(QColor(128, 128, 128));
        pen.setStyle(Qt::DotLine);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.drawLine(QLineF(marker_->p1() * scale, marker_->p2() * scale));
    }
}

void CanvasView::setOverlay(Overlay overlay) {
    overlay_ = std::move(overlay);
    update();
}

void CanvasView::setMarker(std::optional<QLineF> twips) {
    if (marker_ != twips) {
        marker_ = twips;
        update();
    }
}

// The picture is brought up to date first, since the boxes belong to the size it was last drawn
// at. Where boxes overlap, the first one wins.
QString CanvasView::toolTipAt(QPoint pos) {
    updatePicture();
    for (const ElidedText& text : elided_) {
        if (text.box.contains(pos)) {
            return text.fullText;
        }
    }
    return {};
}

bool CanvasView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = toolTipAt(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        // Elsewhere the view's own tooltip, if it has one (the readout).
    }
    return QWidget::event(event);
}

} // namespace bypass
