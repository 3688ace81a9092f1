#include "graph/print_page.h"

#include "graph/fonts.h"

#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace bypass {

namespace {

// The logo is a screen bitmap: one pixel is 15 twips.
constexpr int logoDotsPerInch = 96;

const QString titleText = QStringLiteral("Bypass Cap Impedance Calculator");

QFont titleFont() {
    return designFont(Typeface::Arial, 24, Weight::Bold);
}

QFont commentsFont() {
    return designFont(Typeface::CourierNew, 8.25, Weight::Regular);
}

// Twips on the page to the device's pixels.
class PageScale {
  public:
    explicit PageScale(const QPaintDevice& device)
        : x_(device.logicalDpiX() / static_cast<double>(twipsPerInch)),
          y_(device.logicalDpiY() / static_cast<double>(twipsPerInch)) {}

    QRectF toDevice(const QRectF& twips) const {
        return QRectF(twips.x() * x_, twips.y() * y_, twips.width() * x_, twips.height() * y_);
    }

  private:
    double x_;
    double y_;
};

// A picture at its own scale with its top-left corner at the box's, cut off at
// the box's edges, on white. Printers have at least the canvases' 300 dots per
// inch, so every pixel prints as it is, without smoothing.
void drawPicture(QPainter& painter, const PageScale& scale, const QRect& box, const QImage& picture,
                 int pictureDotsPerInch) {
    const double twipsPerDot = static_cast<double>(twipsPerInch) / pictureDotsPerInch;
    const QRectF placeTwips(box.x(), box.y(), picture.width() * twipsPerDot,
                            picture.height() * twipsPerDot);
    painter.save();
    painter.setClipRect(scale.toDevice(box), Qt::IntersectClip);
    // The box is opaque: nothing of an item below shows through where the
    // picture does not reach.
    painter.fillRect(scale.toDevice(box), Qt::white);
    painter.drawImage(scale.toDevice(placeTwips), picture);
    painter.restore();
}

// A multi-line text box: lines wrap at its width (within a word only when the
// word is longer than the box), and only the lines that fit whole in its
// height are printed.
void drawTextBox(QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    const QStringList paragraphs = plain.split(QLatin1Char('\n'));

    double y = 0;
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        int fitting = 0;
        bool full = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(box.width());
            if (y + line.height() > box.height()) {
                full = true;
                break;
            }
            line.setPosition(QPointF(0, y));
            y += line.height();
            ++fitting;
        }
        layout.endLayout();
        for (int i = 0; i < fitting; ++i) {
            layout.lineAt(i).draw(&painter, box.topLeft());
        }
        if (full) {
            return;
        }
    }
}

// The sixteen colours of the standard Windows palette.
QList<QRgb> sixteenColours() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

} // namespace

void PrintPage::setLogo(const QImage& logo) {
    logo_ = logo.convertToFormat(QImage::Format_Indexed8, sixteenColours(), Qt::ThresholdDither);
}

void PrintPage::fill(const GraphCanvases& canvases, const QString& commentsText) {
    graphImage_ = canvases.graph.image();
    legendImage_ = canvases.legend.image();
    comments_ = QStringLiteral("Comments:\r\n") + commentsText;
}

void PrintPage::paint(QPainter& painter) const {
    const PageScale scale(*painter.device());
    // Black ink on white paper, whatever colours the desktop's theme gives
    // its windows: a dark theme must not print dark boxes.
    const QColor paperColour(Qt::white);
    const QColor inkColour(Qt::black);

    painter.save();
    painter.fillRect(scale.toDevice(QRectF(0, 0, widthTwips, heightTwips)), Qt::white);

    drawPicture(painter, scale, logoBox, logo_, logoDotsPerInch);

    painter.fillRect(scale.toDevice(titleBox), paperColour);
    painter.setPen(inkColour);
    painter.setFont(titleFont());
    painter.drawText(scale.toDevice(titleBox), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     titleText);

    drawPicture(painter, scale, graphBox, graphImage_, canvasDotsPerInch);
    drawPicture(painter, scale, legendBox, legendImage_, canvasDotsPerInch);

    painter.fillRect(scale.toDevice(commentsBox), paperColour);
    painter.setPen(inkColour);
    drawTextBox(painter, scale.toDevice(commentsBox), comments_, commentsFont());
    painter.restore();
}

bool printSheet(QPrinter& printer, const PrintPage& page) {
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    page.paint(painter);
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace bypass
