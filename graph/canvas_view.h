// Shows a persistent canvas in a window's client area. The canvas keeps its
// drawing at printing resolution; the view shows it scaled down to the
// screen, and never draws on it.
#pragma once

#include "canvas.h"

#include <QImage>
#include <QWidget>

namespace bypass {

class CanvasView : public QWidget {
    Q_OBJECT
  public:
    // How the fine canvas is brought down to the screen: averaging keeps text
    // crisp; keeping the ink keeps one-pixel lines at their full colour.
    enum class Shrink { Average, KeepInk };

    CanvasView(const Canvas& canvas, Shrink shrink, QWidget* parent);

    // Repaints the view with the canvas's drawing as it stands now.
    void refresh() { update(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const Canvas& canvas_;
    Shrink shrink_;
    // The drawing scaled to the view, kept until the drawing or the view's
    // size changes, so that repainting does not scale it again.
    QImage scaled_;
    qint64 scaledFrom_ = 0;
};

} // namespace bypass
