// Shows a persistent canvas in a window's client area, drawn afresh from the
// canvas's display list at the screen's resolution and device pixel ratio.
// The view never draws on the canvas.
#pragma once

#include "graph/canvas.h"
#include "graph/screen_drawing.h"

#include <QImage>
#include <QLineF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace bypass {

class CanvasView : public QWidget {
    Q_OBJECT
  public:
    CanvasView(const Canvas& canvas, QWidget* parent);

    // Texts reaching past this x (twips) are shown cut in the middle, with
    // their full text in a tool tip.
    void setTextRightEdge(int twips);

    // Repaints the view with the canvas's drawing as it stands now.
    void refresh() { update(); }

    // A marker drawn over the picture, never on the canvas: a dotted line
    // between two points in twips (the readout's frequency); none by default.
    void setMarker(std::optional<QLineF> twips);
    const std::optional<QLineF>& marker() const { return marker_; }

    // Painted over the picture and under the marker, never on the canvas:
    // given the painter and its units to the twip; none by default.
    using Overlay = std::function<void(QPainter&, double pixelsPerTwip)>;
    void setOverlay(Overlay overlay);

    // The full text of a text shown cut short at pos, or an empty text.
    QString toolTipAt(QPoint pos);

    // The canvas is shown as large as the view allows, keeping its shape and
    // centred across: as wide as the view where the canvas's top part, down
    // to contentBottomTwips, then fits above the bottom reservedPixels of the
    // view (left to the window's own controls); otherwise as high as that.
    // By default the whole canvas fits the view.
    void setPageFit(int contentBottomTwips, int reservedPixels);
    // Painter units (the view's pixels) to the twip, and where the canvas's
    // top-left corner is in the view.
    double pixelsPerTwip() const;
    QPointF pageOffset() const;
    // A point of the view on the canvas (twips), and back.
    QPointF twipsAt(QPointF viewPosition) const;
    QPointF viewAt(QPointF twips) const;

    // Draws the picture instead of the canvas's own drawing where set (a
    // zoomed view), given the painter at the canvas's top-left corner and the
    // screen's units; returns the texts shown cut short. None: the canvas.
    using ScreenPainter = std::function<std::vector<ElidedText>(QPainter&, const ScreenDrawing&)>;
    void setScreenPainter(ScreenPainter painter);
    // Draws the picture again: what the screen painter draws has changed.
    void redraw();

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Brings the picture up to date with the canvas, the view's size and the
    // screen's device pixel ratio.
    void updatePicture();

    const Canvas& canvas_;
    double textRightEdgeTwips_ = 0;
    // The drawing for this screen, kept until the drawing or the view's size
    // or ratio changes, so that repainting does not draw it all again.
    QImage picture_;
    std::uint64_t pictureRevision_ = 0;
    std::vector<ElidedText> elided_;
    std::optional<QLineF> marker_;
    Overlay overlay_;
    ScreenPainter screenPainter_;
    bool pictureStale_ = false;
    int contentBottomTwips_ = 0; // 0: the whole canvas
    int reservedPixels_ = 0;
};

} // namespace bypass
