// A canvas drawn for the screen: its display list drawn afresh at the
// screen's resolution and device pixel ratio, with smoothed text, rather than
// its 300 dots per inch image shrunk (which turns crossing colours black and
// small letters into blots).
#pragma once

#include "graph/canvas.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace bypass {

struct ScreenDrawing {
    // Painter units (device-independent pixels) to the twip.
    double pixelsPerTwip = 96.0 / twipsPerInch;
    // Device pixels to the painter unit.
    double devicePixelRatio = 1;
    // Text that would reach past this x, in twips, is cut in the middle with
    // an ellipsis so that it ends there; 0 leaves every text whole.
    double textRightEdgeTwips = 0;
};

// A text shown cut short, where it stands (in painter units) and in full.
struct ElidedText {
    QRectF box;
    QString fullText;
};

// Paints the canvas's background and drawing with painter, in the order
// drawn, so that later lines lie on top. Lines are at least one device pixel
// wide and keep their full colour. Returns the texts shown cut short.
std::vector<ElidedText> paintForScreen(QPainter& painter, const Canvas& canvas,
                                       const ScreenDrawing& how);

// The whole canvas as a picture for a screen of dotsPerInch (device-independent)
// at devicePixelRatio; the picture carries that ratio.
QImage renderForScreen(const Canvas& canvas, double dotsPerInch, double devicePixelRatio,
                       double textRightEdgeTwips = 0);

} // namespace bypass
