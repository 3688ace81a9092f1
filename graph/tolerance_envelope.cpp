/*
 * Computes the spread of impedance that part tolerances give a drawn curve, paints it, and keeps
 * the window alive meanwhile. whyNoToleranceEnvelope is the question to ask first, since
 * curveMonteCarlo puts 0 in place of a missing target instead of refusing. curveMonteCarlo
 * rebuilds settings and circuit from the finished run, and EnvelopeProgress::update answers in the
 * form its progress callback needs. The envelope that comes back goes to paintToleranceEnvelope,
 * which needs only a painter, the frame and a scale.
 */
#include "graph/tolerance_envelope.h"

#include "engine/net/power_net.h"
#include "engine/results/impedance_export.h"
#include "engine/sweep/sweep_frequency.h"
#include "engine/tolerance/board_sample.h"
#include "graph/graph_canvases.h"
#include "graph/window_twips.h"
#include "platform/long_job_input.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QProgressBar>
#include <QWidget>

#include <cstddef>
#include <vector>

namespace bypass {

namespace {

QPointF pointAt(const GraphFrame& frame, double hertz, double ohms, double scale) {
    return QPointF(mapFrequency(frame, hertz) * scale, mapImpedance(frame, ohms) * scale);
}

// Stops at the shorter of the two lists, so a percentile list left empty gives an empty line and
// not a read past its end.
QPolygonF lineThrough(const GraphFrame& frame, const std::vector<double>& hertz,
                      const std::vector<double>& ohms, double scale) {
    QPolygonF line;
    for (std::size_t i = 0; i < hertz.size() && i < ohms.size(); ++i) {
        line << pointAt(frame, hertz[i], ohms[i], scale);
    }
    return line;
}

} // namespace

std::string whyNoToleranceEnvelope(const DrawnCurve& curve) {
    const std::string label = curveLabel(curve);
    // Only an absent target counts here: a target of 0 passes. A curve that lacks both target and
    // tolerances gets this message, as the first one found.
    if (!curve.run.inputs.targetImpedanceOhms) {
        return "The curve " + label + " has no tolerance envelope: its run had no target.";
    }
    if (!netHasTolerances(curve.run.net)) {
        return "The curve " + label +
               " has no tolerance envelope: its run had no net file with tolerances.";
    }
    return {};
}

MonteCarloResult curveMonteCarlo(const DrawnCurve& curve, WorkerPool* pool,
                                 const MonteCarloProgress& progress) {
    const CompletedRun& run = curve.run;
    // The turning points are needed for the frequency grid below, so a failure to locate them ends
    // the work before any board is sampled; the result then carries just the error text.
    const LocatedTurningPoints located = locateTurningPoints(run.range, run.turningPoints);
    if (!located.error.empty()) {
        MonteCarloResult refused;
        refused.error = located.error;
        return refused;
    }
    MonteCarloSettings settings;
    settings.boards = windowMonteCarloBoards;
    settings.targetOhms = run.inputs.targetImpedanceOhms.value_or(0);
    settings.frequencies =
        exportFrequencies(run.range, windowEnvelopePointsPerDecade, located.frequencies);
    settings.keepEnvelope = true;
    // The circuit is made from the run's own net and bank, so the boards vary around the same
    // values the run was computed with.
    const NetCircuit circuit = applyNet(run.net, run.bank, run.valueCount);
    return runMonteCarlo(run.bank, circuit, run.net, settings, pool, progress);
}

void paintToleranceEnvelope(QPainter& painter, const GraphFrame& frame,
                            const ToleranceEnvelope& envelope, double pixelsPerTwip) {
    const double scale = pixelsPerTwip;
    painter.save();
    // Points may map outside the plot, so the band is cut at its edges. Intersecting keeps a clip
    // the caller has set already.
    painter.setClipRect(QRectF(QPointF(frame.plotLeft * scale, frame.plotTop * scale),
                               QPointF(frame.plotRight * scale, frame.plotBottom * scale)),
                        Qt::IntersectClip);
    // Multiplied in, a pale band darkens the white and leaves dark curves as they are.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // One closed outline: p95 from left to right, then p5 from right to left. Three frequencies
    // give six corners, p95 at 1, 2, 3 and p5 at 3, 2, 1; without the reversal the outline would
    // cross itself.
    QPolygonF band = lineThrough(frame, envelope.frequencyHz, envelope.p95Ohms, scale);
    const QPolygonF low = lineThrough(frame, envelope.frequencyHz, envelope.p5Ohms, scale);
    for (auto point = low.crbegin(); point != low.crend(); ++point) {
        band << *point;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(190, 215, 245));
    painter.drawPolygon(band);
    // A cosmetic pen stays one pixel wide under any transform the painter has.
    QPen thin(QColor(120, 150, 200));
    thin.setCosmetic(true);
    thin.setWidthF(1);
    painter.setPen(thin);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(lineThrough(frame, envelope.frequencyHz, envelope.minimumOhms, scale));
    painter.drawPolyline(lineThrough(frame, envelope.frequencyHz, envelope.maximumOhms, scale));
    painter.restore();
}

EnvelopeProgress::EnvelopeProgress(QWidget* window)
    : QObject(window), bar_(new QProgressBar(window)),
      stopHint_(new QLabel(QStringLiteral("Esc stops the run"), window)) {
    bar_->setObjectName(QStringLiteral("EnvelopeProgress"));
    // Along the bottom edge of the graph window, however large it has grown.
    const QSize designedClient =
        screenRect(0, 0, graphCanvasWidthTwips, graphCanvasHeightTwips).size();
    placeAlongBottom(*bar_, screenRect(6600, 6830, 1335, 240), designedClient);
    // Thousandths, finer than the whole percents the text shows: 250 of 1000 boards is 250 here
    // and reads 25 %.
    bar_->setRange(0, 1000);
    bar_->setFormat(QStringLiteral("%p %"));
    bar_->setAccessibleName(QStringLiteral("Monte Carlo progress"));
    bar_->hide();
    stopHint_->setObjectName(QStringLiteral("EnvelopeStopHint"));
    placeAlongBottom(*stopHint_, screenRect(8040, 6830, 1800, 240), designedClient);
    stopHint_->hide();
    // Both clocks run from construction, so the delay before the bar appears counts from here and
    // not from the first board.
    clock_.start();
    lastPaint_.start();
}

// The window is the parent of bar and label, so they would outlive this object if it did not
// delete them itself.
EnvelopeProgress::~EnvelopeProgress() {
    delete bar_;
    delete stopHint_;
}

bool EnvelopeProgress::update(std::int64_t boardsDone, std::int64_t boards) {
    if (clock_.elapsed() >= delayMs_ && boards > 0) {
        // Multiplied before dividing, as whole numbers: 333 of 2000 boards gives 166, where
        // dividing first would give 0 until the last board. The test above keeps a total of 0 out
        // of the division.
        bar_->setValue(static_cast<int>(boardsDone * 1000 / boards));
        bar_->show();
        stopHint_->show();
    }
    // Events are handled at most about every 30 ms, so that painting takes little time from the
    // run. The filter sits on the whole application just for this call, and an Escape handled in
    // it already shows in the value returned below.
    if (lastPaint_.elapsed() >= 30) {
        lastPaint_.restart();
        qApp->installEventFilter(this);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
    }
    return !stopRequested_;
}

// A request to stop is kept for good, since nothing sets it back: each run needs an object of its
// own.
bool EnvelopeProgress::eventFilter(QObject* watched, QEvent* event) {
    if (asksLongJobToStop(*event)) {
        stopRequested_ = true;
    }
    return holdsInputDuringLongJob(*event) || QObject::eventFilter(watched, event);
}

} // namespace bypass
