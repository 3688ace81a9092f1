// A persistent drawing surface for one window's client area: everything drawn
// on it stays in an image of its own until it is cleared, whether or not the
// window is shown. Coordinates are twips (1440 per inch) from the top-left
// corner, x to the right and y downward.
//
// The image is at 300 dots per inch, for printing and saved pictures. Beside
// it the canvas keeps a display list of what was drawn, from which a window
// draws the same picture at its screen's resolution.
#pragma once

#include "graph/display_list.h"
#include "graph/exact_size_font.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>

#include <cstdint>
#include <memory>
#include <string_view>

class QPainter;

namespace bypass {

inline constexpr int twipsPerInch = 1440;
// 300 dots per inch of the page: fine enough to print the image at its own size.
inline constexpr int canvasDotsPerInch = 300;

class Canvas {
  public:
    // A white canvas covering widthTwips x heightTwips, with the pen at (0, 0)
    // and a black foreground. Text is printed in font, whose point size is
    // measured at the canvas's 300 dots per inch.
    Canvas(int widthTwips, int heightTwips, const QFont& font);
    ~Canvas();
    // The drawing belongs to one window; a copy would silently split it.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int widthTwips() const { return widthTwips_; }
    int heightTwips() const { return heightTwips_; }
    const QFont& font() const { return font_; }

    // Colour of printed text and of lines drawn without a colour of their own.
    void setForeground(QColor colour) { foreground_ = colour; }
    QColor foreground() const { return foreground_; }

    // Sets the background colour and erases the drawing to it; the pen stays.
    void setBackground(QColor colour);
    QColor background() const { return background_; }

    // Erases the whole drawing to the background colour and puts the pen at (0, 0).
    void clear();

    void moveTo(float x, float y);
    float penX() const { return penX_; }
    float penY() const { return penY_; }

    // A solid line one device pixel thick from the pen to (x, y), both ends
    // included, leaving the pen at (x, y). Parts off the canvas are cut off; a
    // line with an end that is not a number draws nothing.
    void lineTo(float x, float y, QColor colour);
    void lineTo(float x, float y) { lineTo(x, y, foreground_); }
    // The same from (x1, y1) to (x2, y2); the pen is left at (x2, y2).
    void line(float x1, float y1, float x2, float y2, QColor colour);
    void line(float x1, float y1, float x2, float y2) { line(x1, y1, x2, y2, foreground_); }

    // Prints one line of text (line breaks are not interpreted) with the
    // top-left corner of its line box at the pen, in the foreground colour,
    // without a background box. The pen stays where it was.
    void printText(std::string_view utf8);

    // A line between two device pixels, both ends included, exactly as lineTo
    // draws between the pixels that hold its ends; the pen does not move. For
    // drawing that works in pixels, such as a dense curve a column at a time.
    void pixelLine(QPoint from, QPoint to, QColor colour);

    // The drawing as it stands. A copy of it keeps its content when the canvas
    // is drawn on afterwards.
    const QImage& image() const;

    // The same drawing as a list of operations, to draw it again elsewhere.
    const DisplayList& displayList() const { return displayList_; }
    // Grows whenever the drawing changes, so that whoever shows it can tell
    // whether what they show is still current.
    std::uint64_t revision() const { return revision_; }

    // The device pixel (column or row) that holds a point at this many twips.
    // Points far off the canvas, infinities included, are pulled in to a
    // million pixels away, which keeps them off the canvas.
    static int pixelX(double twips) { return twipsToPixel(twips); }
    static int pixelY(double twips) { return twipsToPixel(twips); }

    // Everything drawn and the drawing state, to put back later: a run that
    // is stopped half way leaves the canvas as it found it.
    struct Saved {
        QImage image;
        DisplayList displayList;
        QColor foreground;
        float penX = 0;
        float penY = 0;
    };
    void saveInto(Saved& saved) const;
    // Puts back what saveInto kept, into the canvas's own image.
    void restore(const Saved& saved);

  private:
    static int twipsToPixel(double twips);
    QPainter& painter();
    void finishPainting() const;

    int widthTwips_;
    int heightTwips_;
    QFont font_;
    ExactSizeFont textFont_;
    QColor foreground_{0, 0, 0};
    QColor background_{255, 255, 255};
    float penX_ = 0;
    float penY_ = 0;
    QImage image_;
    DisplayList displayList_;
    std::uint64_t revision_ = 0;
    // A run draws hundreds of thousands of segments; opening a painter for each
    // one would cost several times the drawing itself. So one painter stays open
    // between drawing operations and is closed whenever the image is handed out
    // or erased.
    mutable std::unique_ptr<QPainter> painter_;
};

} // namespace bypass
