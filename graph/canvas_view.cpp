#include "canvas_view.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace bypass {

namespace {

// Shrinks a drawing by keeping, for every screen pixel, the darkest value of
// each colour among the canvas pixels it covers. The canvas's lines are one
// pixel wide at a resolution three times the screen's; averaging would fade
// them to a third of their colour, while this keeps every line fully inked.
QImage shrinkKeepingInk(const QImage& source, QSize target) {
    const QImage drawing = source.convertToFormat(QImage::Format_RGB32);
    const int sourceWidth = drawing.width();
    const int sourceHeight = drawing.height();
    // Each target column or row covers source pixels [first, end).
    auto spans = [](int sourceLength, int targetLength) {
        std::vector<int> starts(static_cast<size_t>(targetLength) + 1);
        for (int i = 0; i <= targetLength; ++i) {
            starts[static_cast<size_t>(i)] =
                static_cast<int>(static_cast<long long>(i) * sourceLength / targetLength);
        }
        return starts;
    };
    const std::vector<int> columns = spans(sourceWidth, target.width());
    const std::vector<int> rows = spans(sourceHeight, target.height());
    auto darkest = [](QRgb a, QRgb b) {
        return qRgb(std::min(qRed(a), qRed(b)), std::min(qGreen(a), qGreen(b)),
                    std::min(qBlue(a), qBlue(b)));
    };
    QImage shrunk(target, QImage::Format_RGB32);
    std::vector<QRgb> rowInk(static_cast<size_t>(target.width()));
    for (int ty = 0; ty < target.height(); ++ty) {
        std::fill(rowInk.begin(), rowInk.end(), qRgb(255, 255, 255));
        const int lastRow = std::max(rows[ty + 1], rows[ty] + 1);
        for (int sy = rows[ty]; sy < lastRow && sy < sourceHeight; ++sy) {
            const auto* line = reinterpret_cast<const QRgb*>(drawing.constScanLine(sy));
            for (int tx = 0; tx < target.width(); ++tx) {
                const int lastColumn = std::max(columns[tx + 1], columns[tx] + 1);
                QRgb ink = rowInk[static_cast<size_t>(tx)];
                for (int sx = columns[tx]; sx < lastColumn && sx < sourceWidth; ++sx) {
                    ink = darkest(ink, line[sx]);
                }
                rowInk[static_cast<size_t>(tx)] = ink;
            }
        }
        auto* out = reinterpret_cast<QRgb*>(shrunk.scanLine(ty));
        std::copy(rowInk.begin(), rowInk.end(), out);
    }
    return shrunk;
}

} // namespace

CanvasView::CanvasView(const Canvas& canvas, Shrink shrink, QWidget* parent)
    : QWidget(parent), canvas_(canvas), shrink_(shrink) {
    // The picture covers the whole view; nothing behind it needs painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasView::paintEvent(QPaintEvent* event) {
    const QImage& drawing = canvas_.image();
    const double ratio = devicePixelRatioF();
    const QSize target(static_cast<int>(std::lround(width() * ratio)),
                       static_cast<int>(std::lround(height() * ratio)));
    // A drawn-on image gets a new cache key, so a stale picture is noticed here.
    if (scaled_.isNull() || scaledFrom_ != drawing.cacheKey() || scaled_.size() != target) {
        if (shrink_ == Shrink::KeepInk && target.width() < drawing.width() &&
            target.height() < drawing.height()) {
            scaled_ = shrinkKeepingInk(drawing, target);
        } else {
            scaled_ = drawing.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        scaled_.setDevicePixelRatio(ratio);
        scaledFrom_ = drawing.cacheKey();
    }
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.drawImage(QPoint(0, 0), scaled_);
}

} // namespace bypass
