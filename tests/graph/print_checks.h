// Looking at printed pages: PDF files rendered to images with pdftoppm, and
// pixel counts in regions given in twips on the page.
#pragma once

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointF>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace bypass::print_test {

inline bool isCurveRed(QColor c) {
    return c.red() > 180 && c.green() < 100 && c.blue() < 100;
}

inline bool isInk(QColor c) {
    return c.lightness() < 128;
}

inline bool isPaper(QColor c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

// Pixels of image that are inside region (cut to the image) and meet wanted.
inline int countPixels(const QImage& image, QRect region,
                       const std::function<bool(QColor)>& wanted) {
    region &= image.rect();
    int count = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            count += wanted(image.pixelColor(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Smallest rectangle holding every pixel that meets wanted.
inline QRect boundingBox(const QImage& image, const std::function<bool(QColor)>& wanted) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (wanted(image.pixelColor(x, y))) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Twips on the page to pixels of an image of the page at dotsPerInch, with
// the page's top-left corner at originInches from the paper's corner.
class PagePixels {
  public:
    PagePixels(int dotsPerInch, QPointF originInches = {})
        : dotsPerInch_(dotsPerInch), origin_(originInches) {}

    int x(double twips) const { return toPixel(origin_.x() + twips / 1440.0); }
    int y(double twips) const { return toPixel(origin_.y() + twips / 1440.0); }
    QRect rect(const QRect& twips) const {
        return QRect(
            QPoint(x(twips.left()), y(twips.top())),
            QPoint(x(twips.left() + twips.width()) - 1, y(twips.top() + twips.height()) - 1));
    }

  private:
    int toPixel(double inches) const { return static_cast<int>(inches * dotsPerInch_); }
    int dotsPerInch_;
    QPointF origin_;
};

inline bool havePdfRenderer() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// Every page of a PDF file as an image at dotsPerInch, in page order; empty
// when the file cannot be rendered. The images are written to imageFolder.
inline std::vector<QImage> renderPdf(const QString& pdfPath, int dotsPerInch,
                                     const QString& imageFolder) {
    const QFileInfo pdf(pdfPath);
    const QString prefix =
        imageFolder + QLatin1Char('/') + pdf.completeBaseName() + QStringLiteral("-page");
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QString::number(dotsPerInch), QStringLiteral("-png"),
                    pdf.absoluteFilePath(), prefix});
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitStatus() != QProcess::NormalExit ||
        pdftoppm.exitCode() != 0) {
        return {};
    }
    // pdftoppm numbers the pages with as many digits as the last page needs.
    const QStringList pages =
        QDir(imageFolder)
            .entryList({pdf.completeBaseName() + QStringLiteral("-page-*.png")}, QDir::Files,
                       QDir::Name);
    std::vector<QImage> images;
    for (const QString& page : pages) {
        images.emplace_back(imageFolder + QLatin1Char('/') + page);
    }
    return images;
}

} // namespace bypass::print_test
