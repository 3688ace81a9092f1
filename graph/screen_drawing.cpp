/*
 * Replays a canvas's display list at screen resolution. renderForScreen sizes a picture in device
 * pixels and hands a painter on it to paintForScreen, which fills the background and draws lines
 * and texts in list order, with one scale from twips to painter units. When the list has
 * overflowed, the canvas's image is scaled down instead. Texts cut short are reported to the
 * caller of paintForScreen; renderForScreen drops that report.
 */
#include "graph/screen_drawing.h"

#include "graph/exact_size_font.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// 1440 twips over 300 dots make 4.8 twips to the canvas pixel.
constexpr double twipsPerCanvasPixel = static_cast<double>(twipsPerInch) / canvasDotsPerInch;

// The middle of a canvas pixel, in painter units.
QPointF pixelCentre(float column, float row, double pixelsPerTwip) {
    // Half a pixel is added to reach the middle: column 100 lies at 100.5 * 4.8 = 482.4 twips,
    // which is 32.16 units at 96 dots per inch.
    return QPointF((column + 0.5) * twipsPerCanvasPixel * pixelsPerTwip,
                   (row + 0.5) * twipsPerCanvasPixel * pixelsPerTwip);
}

QFont smoothed(QFont font) {
    // The font is a copy, so the canvas's own font keeps its strategy.
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

std::vector<ElidedText> paintForScreen(QPainter& painter, const Canvas& canvas,
                                       const ScreenDrawing& how) {
    const double scale = how.pixelsPerTwip;
    const QRectF area(0, 0, canvas.widthTwips() * scale, canvas.heightTwips() * scale);
    std::vector<ElidedText> elided;
    painter.save();
    // Intersecting keeps a clip the caller has already set.
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, canvas.background());

    const DisplayList& list = canvas.displayList();
    if (list.overflowed()) {
        // More was drawn than the list keeps: the image is all there is,
        // averaged down (which keeps thin lines as tints, where sampling
        // would drop them).
        const QSize deviceSize(static_cast<int>(std::lround(area.width() * how.devicePixelRatio)),
                               static_cast<int>(std::lround(area.height() * how.devicePixelRatio)));
        painter.drawImage(area, canvas.image().scaled(deviceSize, Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation));
        painter.restore();
        // Empty, since text inside the image cannot be shortened; textRightEdgeTwips has no effect
        // on this path.
        return elided;
    }

    // A canvas line is 1/300 inch wide; on a screen that is less than a
    // device pixel, and a thinner or smoothed line would show as a pale tint.
    const double lineWidth = std::max(1.0 / how.devicePixelRatio, twipsPerCanvasPixel * scale);
    // At 96 dots per inch a canvas pixel is 0.32 units, so at ratio 2 the minimum of 0.5 wins.
    // Without smoothing such a line keeps its full colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // A point is 20 twips, so 8.25 points become 165 twips, or 11 units at 96 dots per inch. The
    // canvas's font must be sized in points, as pointSizeF gives -1 for one sized in pixels.
    const ExactSizeFont font(smoothed(canvas.font()),
                             canvas.font().pointSizeF() * twipsPerInch / 72.0 * scale);
    const double rightEdge = how.textRightEdgeTwips * scale;

    for (const DisplayItem& item : list.items()) {
        if (item.kind == DisplayItem::Kind::Covered) {
            continue;
        }
        const QColor colour = QColor::fromRgb(item.colour);
        if (item.kind == DisplayItem::Kind::Line) {
            painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::SquareCap));
            const QPointF from = pixelCentre(item.x1, item.y1, scale);
            const QPointF to = pixelCentre(item.x2, item.y2, scale);
            // A line within one pixel has no length; as a point, the square cap still makes it a
            // dot one line width across.
            if (from == to) {
                painter.drawPoint(from);
            } else {
                painter.drawLine(from, to);
            }
            continue;
        }
        const QString& text = list.texts()[item.text];
        // A text's x1 and y1 are taken as twips, whereas a line's are canvas pixels.
        const QPointF topLeft(item.x1 * scale, item.y1 * scale);
        QString shown = text;
        // A text starting at or past the edge has no room left and stays whole. One starting at
        // 500 and 150 wide, with the edge at 600, is cut to fit 100.
        if (how.textRightEdgeTwips > 0 && topLeft.x() < rightEdge &&
            topLeft.x() + font.horizontalAdvance(text) > rightEdge) {
            shown = font.elidedInTheMiddle(text, rightEdge - topLeft.x());
            elided.push_back(
                {QRectF(topLeft, QSizeF(font.horizontalAdvance(shown), font.height())), text});
        }
        painter.setPen(colour);
        // Drawing starts from the baseline, so the ascent is added to the top.
        font.draw(painter, QPointF(topLeft.x(), topLeft.y() + font.ascent()), shown);
    }
    painter.restore();
    return elided;
}

QImage renderForScreen(const Canvas& canvas, double dotsPerInch, double devicePixelRatio,
                       double textRightEdgeTwips) {
    ScreenDrawing how;
    how.pixelsPerTwip = dotsPerInch / twipsPerInch;
    how.devicePixelRatio = devicePixelRatio;
    how.textRightEdgeTwips = textRightEdgeTwips;
    const double devicePerTwip = how.pixelsPerTwip * devicePixelRatio;
    QImage picture(static_cast<int>(std::lround(canvas.widthTwips() * devicePerTwip)),
                   static_cast<int>(std::lround(canvas.heightTwips() * devicePerTwip)),
                   QImage::Format_RGB32);
    // Set before the painter begins, so that it works in device-independent units: 9000 twips at
    // 96 dots per inch and ratio 2 are 600 units on 1200 pixels.
    picture.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&picture);
    paintForScreen(painter, canvas, how);
    painter.end();
    return picture;
}

} // namespace bypass
