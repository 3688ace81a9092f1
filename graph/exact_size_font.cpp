#include "graph/exact_size_font.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// Laid out eight times larger, sizes in eighths of a pixel come out exact
// (34.375 pixels among them); any other size is off by less than a
// sixteenth of a pixel.
constexpr int magnification = 8;

} // namespace

ExactSizeFont::Sized ExactSizeFont::sized(QFont font, double pixelSize) {
    const double whole = std::round(pixelSize);
    if (std::abs(pixelSize - whole) < 1e-9 && whole >= 1) {
        font.setPixelSize(static_cast<int>(whole));
        return {font, 1};
    }
    const int magnified = std::max(1, static_cast<int>(std::lround(pixelSize * magnification)));
    font.setPixelSize(magnified);
    return {font, pixelSize / magnified};
}

ExactSizeFont::ExactSizeFont(const QFont& font, double pixelSize)
    : ExactSizeFont(sized(font, pixelSize), pixelSize) {}

ExactSizeFont::ExactSizeFont(const Sized& sized, double pixelSize)
    : font_(sized.font), pixelSize_(pixelSize), shrink_(sized.shrink), metrics_(font_) {}

ExactSizeFont ExactSizeFont::atPointSize(const QFont& font, double dotsPerInch) {
    return ExactSizeFont(font, font.pointSizeF() * dotsPerInch / 72.0);
}

QString ExactSizeFont::elidedInTheMiddle(const QString& text, double width) const {
    return metrics_.elidedText(text, Qt::ElideMiddle, width / shrink_);
}

void ExactSizeFont::draw(QPainter& painter, QPointF baseline, const QString& text) const {
    painter.save();
    painter.setFont(font_);
    if (shrink_ == 1) {
        painter.drawText(baseline, text);
    } else {
        painter.translate(baseline);
        painter.scale(shrink_, shrink_);
        painter.drawText(QPointF(0, 0), text);
    }
    painter.restore();
}

} // namespace bypass
