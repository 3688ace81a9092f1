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

void CanvasView::setTextRightEdge(int twips) {
    textRightEdgeTwips_ = twips;
    picture_ = QImage();
    update();
}

void CanvasView::updatePicture() {
    const double ratio = devicePixelRatioF();
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    if (!picture_.isNull() && pictureRevision_ == canvas_.revision() && picture_.size() == target &&
        picture_.devicePixelRatio() == ratio) {
        return;
    }
    picture_ = QImage(target, QImage::Format_RGB32);
    picture_.setDevicePixelRatio(ratio);
    // Whatever the view shows beyond the canvas's edges, the canvas's own
    // background colour fills.
    picture_.fill(canvas_.background());
    ScreenDrawing how;
    how.pixelsPerTwip = static_cast<double>(width()) / canvas_.widthTwips();
    how.devicePixelRatio = ratio;
    how.textRightEdgeTwips = textRightEdgeTwips_;
    QPainter painter(&picture_);
    elided_ = paintForScreen(painter, canvas_, how);
    painter.end();
    pictureRevision_ = canvas_.revision();
}

void CanvasView::paintEvent(QPaintEvent* event) {
    updatePicture();
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), picture_);
    if (overlay_) {
        overlay_(painter, static_cast<double>(width()) / canvas_.widthTwips());
    }
    if (marker_) {
        const double scale = static_cast<double>(width()) / canvas_.widthTwips();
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
