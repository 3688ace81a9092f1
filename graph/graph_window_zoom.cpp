// The graph window's zoomed view and its size: the plot's view frame, the
// picture drawn for it, the readout's frequencies in it, and the controls
// kept along the bottom edge as the window grows.
#include "engine/sweep/sweep_frequency.h"
#include "graph/canvas_view.h"
#include "graph/graph_readout.h"
#include "graph/graph_window.h"
#include "graph/window_twips.h"
#include "graph/zoom_pan.h"

#include <QRectF>
#include <QResizeEvent>

#include <cmath>

namespace bypass {

void GraphWindow::setUpZoom() {
    zoom_ = new ZoomPanControl(
        *view_,
        [this] {
            const GraphFrame& fixed = canvases_.frame;
            return QRectF(view_->viewAt(QPointF(fixed.plotLeft, fixed.plotTop)),
                          view_->viewAt(QPointF(fixed.plotRight, fixed.plotBottom)));
        },
        [this](const PlotViewFrame& view) { showPlotView(view); });
    view_->setAccessibleDescription(view_->accessibleDescription() +
                                    QStringLiteral(" The wheel zooms, a drag pans, a double "
                                                   "click or Home shows the whole graph."));
}

const PlotViewFrame& GraphWindow::plotView() const {
    return zoom_->view();
}

void GraphWindow::setPlotView(const PlotViewFrame& view) {
    zoom_->setView(view);
}

void GraphWindow::showPlotView(const PlotViewFrame& view) {
    if (isHomeView(view)) {
        // The canvas's own drawing, exactly as printed.
        view_->setScreenPainter(nullptr);
        zoomedLabels_ = {};
    } else {
        view_->setScreenPainter([this](QPainter& painter, const ScreenDrawing& how) {
            zoomedLabels_ = paintZoomedGraph(painter, canvases_.graph, plotView(), *curves_, how);
            return std::vector<ElidedText>();
        });
    }
    // The readout stays at its frequency while that is in view.
    if (readoutHz_ && (*readoutHz_ < lowestShownHz() || *readoutHz_ > highestShownHz())) {
        showReadout(QString());
    } else {
        showReadout(readoutLine_);
    }
    view_->update();
}

ShownAxisLabels GraphWindow::shownAxisLabels() const {
    if (!isHomeView(plotView())) {
        return zoomedLabels_;
    }
    ShownAxisLabels labels;
    for (const AxisTick& tick : frequencyTicks(plotView())) {
        if (tick.major) {
            labels.frequency.push_back(QString::fromStdString(tick.label));
        }
    }
    for (const AxisTick& tick : impedanceTicks(plotView())) {
        if (tick.major) {
            labels.impedance.push_back(QString::fromStdString(tick.label));
        }
    }
    return labels;
}

std::optional<double> GraphWindow::readoutFrequencyAt(QPointF twips) const {
    return viewFrequencyAt(plotView(), twips.x(), twips.y());
}

double GraphWindow::lowestShownHz() const {
    const PlotViewFrame& view = plotView();
    return isHomeView(view) ? exactPowerOfTen(canvases_.frame.firstFrequencyExponent)
                            : std::pow(10.0, view.lowFrequencyExponent);
}

double GraphWindow::highestShownHz() const {
    const PlotViewFrame& view = plotView();
    return isHomeView(view)
               ? exactPowerOfTen(canvases_.frame.firstFrequencyExponent + frequencyDecades)
               : std::pow(10.0, view.highFrequencyExponent);
}

double GraphWindow::readoutStepDecadesShown() const {
    // A hundredth of a decade across the fixed frame, finer as the view narrows.
    const PlotViewFrame& view = plotView();
    return isHomeView(view) ? readoutStepDecades
                            : readoutStepDecades * frequencySpanDecades(view) / frequencyDecades;
}

void GraphWindow::resizeEvent(QResizeEvent* event) {
    const QSize size = event->size();
    view_->setGeometry(0, 0, size.width(), size.height());
    placeAlongBottomAgain(*this);
    QWidget::resizeEvent(event);
}

} // namespace bypass
