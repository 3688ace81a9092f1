/*
 * Paints the logo in code on a fixed grid of logoWidth by logoHeight pixels: a border, a capacitor
 * symbol, an impedance curve and a caption, one after the other on a shared painter. The helpers
 * set the pen they need and restore nothing, so a new one must set its own too. logoPicture keeps
 * the finished image for later calls.
 */
#include "mainwindow/logo.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>

namespace bypass {

namespace {

const QColor ink(31, 58, 95);
const QColor curveRed(200, 30, 30);
const QColor paper(255, 255, 255);

// A capacitor symbol: two plates between leads, the right lead going down to
// the ground plane as a bypass capacitor's does.
void drawCapacitor(QPainter& painter) {
    // Flat caps end a line exactly at its points. The plates, 3 wide at x = 28 and 34, cover 26.5
    // to 29.5 and 32.5 to 35.5, so leads ending at 27 and 35 just meet them.
    painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(8, 26), QPointF(27, 26));
    painter.drawLine(QPointF(35, 26), QPointF(51, 26));
    painter.drawLine(QPointF(51, 26), QPointF(51, 37));
    painter.drawLine(QPointF(44, 37), QPointF(58, 37));
    painter.drawLine(QPointF(47, 41), QPointF(55, 41));
    painter.drawLine(QPointF(50, 45), QPointF(52, 45));
    painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(28, 12), QPointF(28, 40));
    painter.drawLine(QPointF(34, 12), QPointF(34, 40));
}

// A small log-log plot: the impedance falling with frequency, the dip at the
// self-resonance, and the rise of the series inductance above it.
void drawImpedanceDip(QPainter& painter) {
    const QRectF plot(70, 6, 96, 38);
    painter.setPen(QPen(ink, 1));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    for (int decade = 1; decade < 4; ++decade) {
        // A quarter of the width is 24, so the ticks stand at x = 94, 118 and 142.
        const qreal x = plot.left() + decade * plot.width() / 4;
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() - 3));
    }
    QPainterPath curve;
    curve.moveTo(plot.left() + 3, plot.top() + 3);
    curve.lineTo(plot.left() + 39, plot.top() + 23);
    // The control point is not on the curve: the dip bottoms near y = 35.5, clear of the axis at
    // 44.
    curve.quadTo(plot.left() + 48, plot.top() + 36, plot.left() + 56, plot.top() + 23);
    curve.lineTo(plot.right() - 3, plot.top() + 2);
    painter.setPen(QPen(curveRed, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(curve);
}

void drawCaption(QPainter& painter) {
    QFont font;
    font.setFamilies(QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(4, 49, logoWidth - 8, 14), Qt::AlignCenter,
                     QStringLiteral("BYPASS  |Z|  CALC"));
}

QImage drawLogo() {
    QImage image(logoWidth, logoHeight, QImage::Format_RGB32);
    image.fill(paper);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, 1));
    // The half pixel centres the 1-wide border on whole pixels, which keeps it sharp.
    painter.drawRoundedRect(QRectF(0.5, 0.5, logoWidth - 1, logoHeight - 1), 6, 6);
    drawCapacitor(painter);
    drawImpedanceDip(painter);
    drawCaption(painter);
    return image;
}

} // namespace

QImage logoPicture() {
    // Drawn at the first call and not at program start, since drawing text needs the application
    // object.
    static const QImage logo = drawLogo();
    return logo;
}

} // namespace bypass
