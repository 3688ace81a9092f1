// The print page (Form3): the sheet that Print Graph prints once for every copy, with
// the logo, the title, the graph and legend images and the comments. It is laid
// out in twips (1440 to the inch) from the top-left corner of the printable
// area and printed at its own size; it is never shown on the screen.
#pragma once

#include "graph/graph_canvases.h"

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;
class QPrinter;

namespace bypass {

class PrintPage {
  public:
    static constexpr int widthTwips = 10155;
    static constexpr int heightTwips = 14895;
    // Each item's box. Pictures sit at their box's top-left corner at their
    // own scale and are cut off at its edges.
    static constexpr QRect logoBox{480, 120, 2775, 1095};
    static constexpr QRect titleBox{4080, 240, 5055, 1215};
    static constexpr QRect graphBox{120, 1440, 9855, 6855};
    static constexpr QRect legendBox{120, 8280, 9855, 2415};
    static constexpr QRect commentsBox{240, 10680, 9615, 3615};

    // The main window's logo, kept as a 16-colour bitmap of the same size and
    // printed at its pixel size on a 96 dots per inch screen. Until it is
    // given the logo box stays white.
    void setLogo(const QImage& logo);

    // Takes the current images of both canvases and "Comments:", a line break
    // and commentsText, as every printed copy does.
    void fill(const GraphCanvases& canvases, const QString& commentsText);

    const QImage& graphImage() const { return graphImage_; }
    const QImage& legendImage() const { return legendImage_; }
    // The comments item as printed, "Comments:" and its line break included.
    const QString& comments() const { return comments_; }

    // Draws the page with its top-left corner at the device's origin, at the
    // device's own resolution, so text stays sharp and the 300 dots per inch
    // canvas images keep every pixel on a printer.
    void paint(QPainter& painter) const;

  private:
    QImage logo_;
    QImage graphImage_;
    QImage legendImage_;
    QString comments_;
};

// Prints page on printer as one job of one sheet; false when the printer
// cannot be opened or the job fails.
bool printSheet(QPrinter& printer, const PrintPage& page);

} // namespace bypass
