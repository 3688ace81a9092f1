// Zooming and panning a widget that shows the graph: the wheel zooms about
// the pointer, a drag with the left button pans, a double click or Home goes
// back to the fixed frame, and + and - zoom about the middle of the plot.
#pragma once

#include "graph/plot_view_frame.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <optional>

class QWidget;

namespace bypass {

class ZoomPanControl : public QObject {
    Q_OBJECT
  public:
    // Where the plot's rectangle lies in the widget, in its pixels.
    using PlotRect = std::function<QRectF()>;
    // Receives every new view.
    using Changed = std::function<void(const PlotViewFrame& view)>;

    // Watches `widget` for as long as both live; the widget is the control's parent.
    ZoomPanControl(QWidget& widget, PlotRect plotRect, Changed changed);

    const PlotViewFrame& view() const { return view_; }
    void setView(const PlotViewFrame& view);

    // One notch of the wheel zooms by this factor.
    static constexpr double notchFactor = 1.25;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Where a point of the widget lies as fractions of the plot, from its
    // left and from its bottom, held on the plot.
    QPointF plotFractions(QPointF position) const;

    QWidget& widget_;
    PlotRect plotRect_;
    Changed changed_;
    PlotViewFrame view_;
    std::optional<QPointF> pressedAt_; // the left button is held
    PlotViewFrame viewAtPress_;
    bool dragging_ = false;
};

} // namespace bypass
