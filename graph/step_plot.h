// The Step Response window's plot: the droop of each curve against time
// (linear, or log from the first time after 0), its peak marked, its worst
// case as a dashed line (or in words, when it is far above the droop), and
// the rail's allowed ripple as a shaded band about the nominal rail, under
// the curves, with its caption.
#pragma once

#include "graph/curve_step_response.h"

#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QCheckBox;
class QFontMetricsF;
class QPainter;

namespace bypass {

// Where the plot puts a time and a droop.
struct StepPlotScale {
    QRectF area; // the axes' frame, in the widget
    double tMin = 0, tMax = 0, vMin = 0, vMax = 0;
    bool logTime = false;

    double x(double seconds) const;
    double y(double volts) const;
};

// The scale for the responses and their bands in a widget of this size, the
// margins fitted to the font's labels; none while there is nothing to draw.
std::optional<StepPlotScale> stepPlotScale(const std::vector<CurveStepResponse>& responses,
                                           bool logTime, const QRectF& widget,
                                           const QFontMetricsF& metrics);

// A worst case more than the droop's own height above it is left out of
// the frame, so that the droop is not squashed: its text, written at the
// frame's top, "worst case 26.6 V, above the frame", one per such curve.
QString worstCaseAboveText(const StepResponse& response);
std::vector<QString> worstCasesAboveFrame(const std::vector<CurveStepResponse>& responses,
                                          const StepPlotScale& scale);

// The band's fill (translucent, under the curves) and its edges.
QColor rippleBandFill();
QColor rippleBandEdge();

// A time or a voltage with an SI prefix and at most 3 significant digits:
// "20 ns", "-5.4 mV", "0 s".
QString siText(double value, const QString& unit);

class StepPlot : public QWidget {
  public:
    StepPlot(const std::vector<CurveStepResponse>& responses, const QCheckBox& logTime,
             QWidget* parent);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    const std::vector<CurveStepResponse>& responses_;
    const QCheckBox& logTime_;
};

} // namespace bypass
