#include "graph/canvas.h"

#include <QPainter>
#include <QPen>
#include <QString>

#include <cmath>
#include <cstring>

namespace bypass {

namespace {

constexpr double metresPerInch = 0.0254;

// Far enough off the canvas to stay invisible, near enough to be a safe int
// for the rasteriser. Every finite frequency and impedance maps well inside it.
constexpr double farthestPixel = 1.0e6;

int pixelsFor(int twips) {
    // Rounded up, so that the image covers the whole client area.
    return (twips * canvasDotsPerInch + twipsPerInch - 1) / twipsPerInch;
}

QFont withoutSmoothing(QFont font) {
    // The painter's text hint alone does not stop smoothed glyphs; the font's
    // strategy does (see Canvas::painter() for why the canvas draws without
    // smoothing).
    font.setStyleStrategy(
        static_cast<QFont::StyleStrategy>(font.styleStrategy() | QFont::NoAntialias));
    return font;
}

} // namespace

Canvas::Canvas(int widthTwips, int heightTwips, const QFont& font)
    : widthTwips_(widthTwips), heightTwips_(heightTwips), font_(font),
      textFont_(ExactSizeFont::atPointSize(withoutSmoothing(font), canvasDotsPerInch)),
      image_(pixelsFor(widthTwips), pixelsFor(heightTwips), QImage::Format_RGB32) {
    // Saved as a picture, the image keeps its resolution, and so its size on paper.
    const int dotsPerMetre = static_cast<int>(std::lround(canvasDotsPerInch / metresPerInch));
    image_.setDotsPerMeterX(dotsPerMetre);
    image_.setDotsPerMeterY(dotsPerMetre);
    image_.fill(background_);
}

Canvas::~Canvas() = default;

int Canvas::twipsToPixel(double twips) {
    // Pixel i holds the twips from 4.8 i up to 4.8 (i + 1). The product is
    // exact for any single-precision coordinate, so a point on a pixel's edge
    // always lands in the pixel that starts there.
    double pixel = std::floor(twips * canvasDotsPerInch / twipsPerInch);
    if (!(pixel >= -farthestPixel)) { // also not a number
        pixel = -farthestPixel;
    }
    if (pixel > farthestPixel) {
        pixel = farthestPixel;
    }
    return static_cast<int>(pixel);
}

QPainter& Canvas::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        // No smoothing, for lines or text: lines stay exactly one pixel wide,
        // and the frame that every run prints again over the last one stays
        // as it was, where smoothed glyph edges would darken each time. At 300
        // dots per inch the steps do not show.
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, false);
    }
    return *painter_;
}

void Canvas::finishPainting() const {
    painter_.reset();
}

const QImage& Canvas::image() const {
    finishPainting();
    return image_;
}

void Canvas::setBackground(QColor colour) {
    background_ = colour;
    finishPainting();
    image_.fill(background_);
    displayList_.clear();
    ++revision_;
}

void Canvas::clear() {
    finishPainting();
    image_.fill(background_);
    displayList_.clear();
    ++revision_;
    penX_ = 0;
    penY_ = 0;
}

void Canvas::moveTo(float x, float y) {
    penX_ = x;
    penY_ = y;
}

void Canvas::lineTo(float x, float y, QColor colour) {
    const bool drawable =
        !std::isnan(penX_) && !std::isnan(penY_) && !std::isnan(x) && !std::isnan(y);
    if (drawable) {
        pixelLine(QPoint(pixelX(penX_), pixelY(penY_)), QPoint(pixelX(x), pixelY(y)), colour);
    }
    moveTo(x, y);
}

void Canvas::pixelLine(QPoint from, QPoint to, QColor colour) {
    QPainter& p = painter();
    // A zero-width pen is one device pixel wide; its square cap puts the last
    // point on the line too.
    p.setPen(QPen(colour, 0, Qt::SolidLine, Qt::SquareCap));
    p.drawLine(from, to);
    displayList_.addLine(from, to, colour.rgb());
    ++revision_;
}

void Canvas::line(float x1, float y1, float x2, float y2, QColor colour) {
    moveTo(x1, y1);
    lineTo(x2, y2, colour);
}

void Canvas::printText(std::string_view utf8) {
    if (utf8.empty() || std::isnan(penX_) || std::isnan(penY_)) {
        return;
    }
    QPainter& p = painter();
    p.setPen(QPen(foreground_));
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // The text's baseline lies its ascent below the pen, which marks the top of its line box.
    textFont_.draw(p, QPointF(pixelX(penX_), pixelY(penY_) + textFont_.ascent()), text);
    displayList_.addText(penX_, penY_, foreground_.rgb(), text);
    ++revision_;
}

void Canvas::saveInto(Saved& saved) const {
    finishPainting();
    // Copied into the buffer of the last copy where it fits: a fresh 12 MB
    // image costs far more to allocate and touch than to fill.
    if (saved.image.size() == image_.size() && saved.image.format() == image_.format() &&
        saved.image.bytesPerLine() == image_.bytesPerLine()) {
        std::memcpy(saved.image.bits(), image_.constBits(),
                    static_cast<size_t>(image_.sizeInBytes()));
    } else {
        saved.image = image_.copy();
    }
    saved.displayList.assign(displayList_);
    saved.foreground = foreground_;
    saved.penX = penX_;
    saved.penY = penY_;
}

void Canvas::restore(const Saved& saved) {
    finishPainting();
    std::memcpy(image_.bits(), saved.image.constBits(), static_cast<size_t>(image_.sizeInBytes()));
    displayList_.assign(saved.displayList);
    ++revision_;
    foreground_ = saved.foreground;
    penX_ = saved.penX;
    penY_ = saved.penY;
}

} // namespace bypass
