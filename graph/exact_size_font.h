// A font drawn at exactly the size asked for. Qt rounds a font's size to a
// whole number of pixels before it draws: 8.25 points at 300 dots per inch are
// 34.375 pixels, drawn as 34 (8.16 points), and 16.5 pixels on a 144 dots per
// inch screen become 16 or 17. Where the size is not whole, the text is laid
// out at a whole multiple of it and the painter scaled down to match.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPointF>
#include <QString>

class QPainter;

namespace bypass {

class ExactSizeFont {
  public:
    // font at pixelSize units of the painter that will draw it (its point size
    // is replaced).
    ExactSizeFont(const QFont& font, double pixelSize);
    // font at its point size on a device of dotsPerInch.
    static ExactSizeFont atPointSize(const QFont& font, double dotsPerInch);

    double pixelSize() const { return pixelSize_; }
    double ascent() const { return metrics_.ascent() * shrink_; }
    double height() const { return metrics_.height() * shrink_; }
    double horizontalAdvance(const QString& text) const {
        return metrics_.horizontalAdvance(text) * shrink_;
    }
    // The text cut out in the middle, with an ellipsis, so it is at most width wide.
    QString elidedInTheMiddle(const QString& text, double width) const;

    // Draws one line of text with its baseline's left end at baseline, in the
    // painter's pen.
    void draw(QPainter& painter, QPointF baseline, const QString& text) const;

  private:
    struct Sized {
        QFont font;
        double shrink;
    };
    ExactSizeFont(const Sized& sized, double pixelSize);
    static Sized sized(QFont font, double pixelSize);

    QFont font_;
    double pixelSize_;
    // Painter units per pixel of font_: 1 where the size is whole.
    double shrink_;
    QFontMetricsF metrics_;
};

} // namespace bypass
