// A drawn curve's tolerance envelope: the Monte Carlo of its net's part
// tolerances against its target, run from the graph window with progress and
// Escape, and the envelope painted on the screen under the curves (never on
// the canvas, so printing and the pictures do not change).
#pragma once

#include "engine/tolerance/monte_carlo.h"
#include "graph/drawn_curve.h"
#include "graph/graph_drawing.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <string>

class QLabel;
class QPainter;
class QProgressBar;
class QWidget;

namespace bypass {

class WorkerPool;

// The boards the window samples, on the grid of this many points per decade,
// from the batch program's default seed.
inline constexpr std::int64_t windowMonteCarloBoards = 1000;
inline constexpr int windowEnvelopePointsPerDecade = 50;

// Why the curve has no envelope to show ("" when it has one): its run had no
// target, or its net no tolerances.
std::string whyNoToleranceEnvelope(const DrawnCurve& curve);

// The Monte Carlo of the curve's run, with the envelope kept.
MonteCarloResult curveMonteCarlo(const DrawnCurve& curve, WorkerPool* pool,
                                 const MonteCarloProgress& progress);

// The band from p5 to p95 shaded and the lowest and highest |Z| as thin
// lines, multiplied into what is painted already so that the curves stay on
// top; pixelsPerTwip maps the graph canvas to the painter.
void paintToleranceEnvelope(QPainter& painter, const GraphFrame& frame,
                            const ToleranceEnvelope& envelope, double pixelsPerTwip);

// A Monte Carlo in progress in a window: its bar and "Esc stops the run"
// shown after a while, the windows kept painted, every input held back
// except Escape, which asks the Monte Carlo to stop.
class EnvelopeProgress : public QObject {
    Q_OBJECT
  public:
    explicit EnvelopeProgress(QWidget* window);
    ~EnvelopeProgress() override;

    // For runMonteCarlo: false once Escape was pressed.
    bool update(std::int64_t boardsDone, std::int64_t boards);
    void setDelay(int milliseconds) { delayMs_ = milliseconds; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QProgressBar* bar_;
    QLabel* stopHint_;
    QElapsedTimer clock_;
    QElapsedTimer lastPaint_;
    bool stopRequested_ = false;
    int delayMs_ = 500;
};

} // namespace bypass
