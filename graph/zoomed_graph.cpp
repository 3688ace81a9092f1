/*
 * Draws the graph afresh for a zoomed view, computing curves anew instead of enlarging the canvas
 * picture. paintZoomedGraph sets the order: background, grid if the canvas holds one, curves and
 * target lines clipped to the plot, resonance markers, and the frame on top. Positions are worked
 * out in twips of the fixed frame, with viewX and viewY placing values, and ViewPainter turns them
 * into painter units. curveInView supplies each curve as separate pieces, and paintFrame reports
 * the labels it found room for.
 */
#include "graph/zoomed_graph.h"

#include "engine/bank/capacitor_bank.h"
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep_frequency.h"
#include "graph/exact_size_font.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

const GraphFrame fixedFrame;
constexpr double twipsPerCanvasPixel = static_cast<double>(twipsPerInch) / canvasDotsPerInch;
constexpr double minorTickHalfLength = 40;
// Where the frame's texts stand, as on the canvas.
constexpr double frequencyLabelLeftOfTick = 225;
constexpr double frequencyLabelBelowAxis = 250;
constexpr double impedanceLabelLeftOfAxis = 600;
constexpr double impedanceLabelAboveTick = 100;
constexpr double labelGap = 60;
// Far enough off the canvas to stay off it, near enough for the painter.
constexpr double farOff = 1e6;

// Finds the colour by comparing the name in brackets with the legend texts of curves 1 to 8; a
// name that matches none is drawn black.
QColor colourNamed(const std::string& name) {
    for (int curveNumber = 1; curveNumber <= 8; ++curveNumber) {
        const CurveStyle style = curveStyle(curveNumber);
        if (style.legendText == "(" + name + ")") {
            return style.colour;
        }
    }
    return QColor(0, 0, 0);
}

// Takes twips and paints in painter units, so that the code using it needs no scale. Lines are as
// wide as a canvas pixel but at least one device pixel, which is 0.5 units at a device pixel ratio
// of 2. The font's points become twips, 20 to the point, and are then scaled: 10 points is 200
// twips.
class ViewPainter {
  public:
    ViewPainter(QPainter& painter, const Canvas& graph, const ScreenDrawing& how)
        : painter_(painter), scale_(how.pixelsPerTwip),
          lineWidth_(std::max(1.0 / how.devicePixelRatio, twipsPerCanvasPixel * how.pixelsPerTwip)),
          font_(smoothed(graph.font()), graph.font().pointSizeF() * twipsPerInch / 72.0 * scale_) {}

    QPointF at(double x, double y) const { return QPointF(x * scale_, y * scale_); }
    void line(double x1, double y1, double x2, double y2, QColor colour) {
        painter_.setPen(QPen(colour, lineWidth_, Qt::SolidLine, Qt::SquareCap));
        painter_.drawLine(at(x1, y1), at(x2, y2));
    }
    // Segment by segment, each with both its end pixels, as the canvas's
    // lines are drawn on the screen: a polyline's thin segments shorter than
    // a pixel can leave gaps.
    void polyline(const QPolygonF& twips, QColor colour) {
        painter_.setPen(QPen(colour, lineWidth_, Qt::SolidLine, Qt::SquareCap));
        for (int i = 1; i < twips.size(); ++i) {
            painter_.drawLine(at(twips[i - 1].x(), twips[i - 1].y()),
                              at(twips[i].x(), twips[i].y()));
        }
    }
    // Texts by the top-left corner of their line box, in twips.
    void text(double x, double y, const QString& text, QColor colour) {
        painter_.setPen(colour);
        font_.draw(painter_, QPointF(x * scale_, y * scale_ + font_.ascent()), text);
    }
    // Measured in painter units and divided back, so callers can compare text sizes with places in
    // twips.
    double textWidth(const QString& text) const { return font_.horizontalAdvance(text) / scale_; }
    double textHeight() const { return font_.height() / scale_; }

  private:
    static QFont smoothed(QFont font) {
        font.setStyleStrategy(QFont::PreferAntialias);
        return font;
    }

    QPainter& painter_;
    // Declared before the font, whose initialiser reads it; members are initialised in this order.
    double scale_;
    double lineWidth_;
    ExactSizeFont font_;
};

const QColor black(0, 0, 0);

// Grid lines stand at major ticks only and run past the axis by half a tick, so they also cover
// the tick's outer half.
void paintGrid(ViewPainter& paint, const PlotViewFrame& view) {
    for (const AxisTick& tick : frequencyTicks(view)) {
        if (tick.major) {
            const double x = viewX(view, tick.value);
            paint.line(x, fixedFrame.plotTop, x, fixedFrame.plotBottom + majorTickHalfLength,
                       black);
        }
    }
    for (const AxisTick& tick : impedanceTicks(view)) {
        if (tick.major) {
            const double y = viewY(view, tick.value);
            paint.line(fixedFrame.plotLeft - majorTickHalfLength, y, fixedFrame.plotRight, y,
                       black);
        }
    }
    // The plot's top and right edges, as the fixed grid has them.
    paint.line(fixedFrame.plotLeft, fixedFrame.plotTop, fixedFrame.plotRight, fixedFrame.plotTop,
               black);
    paint.line(fixedFrame.plotRight, fixedFrame.plotTop, fixedFrame.plotRight,
               fixedFrame.plotBottom, black);
}

// Draws the axes, then the ticks with as many labels as fit. The overlap tests look only at the
// last label drawn, so they rely on ticks coming in rising order, left to right and bottom to top.
ShownAxisLabels paintFrame(ViewPainter& paint, const PlotViewFrame& view) {
    const GraphFrame& f = fixedFrame;
    paint.line(f.plotLeft, f.plotTop, f.plotLeft, f.plotBottom, black);
    paint.line(f.plotLeft, f.plotBottom, f.plotRight, f.plotBottom, black);
    ShownAxisLabels shown;
    // Starts far to the left so that the first label finds room.
    double labelsEndAt = -farOff;
    for (const AxisTick& tick : frequencyTicks(view)) {
        const double x = viewX(view, tick.value);
        const double half = tick.major ? majorTickHalfLength : minorTickHalfLength;
        paint.line(x, f.plotBottom - half, x, f.plotBottom + half, black);
        if (!tick.major) {
            continue;
        }
        const QString label = QString::fromStdString(tick.label);
        // Blanks around the label take no part in the width, though the label is drawn with them.
        const double width = paint.textWidth(label.trimmed());
        const double left =
            label.startsWith(QStringLiteral("10^")) ? x - frequencyLabelLeftOfTick : x - width / 2;
        // With the last label ending at 3000, one starting at 3040 is left out and one at 3060 is
        // drawn. A label left out does not move the limit, and its tick is already drawn.
        if (left < labelsEndAt + labelGap) {
            continue;
        }
        paint.text(left, f.plotBottom + frequencyLabelBelowAxis, label, black);
        labelsEndAt = left + width;
        shown.frequency.push_back(label);
    }
    double labelsTopAt = farOff;
    for (const AxisTick& tick : impedanceTicks(view)) {
        const double y = viewY(view, tick.value);
        const double half = tick.major ? majorTickHalfLength : minorTickHalfLength;
        paint.line(f.plotLeft - half, y, f.plotLeft + half, y, black);
        if (!tick.major) {
            continue;
        }
        const QString label = QString::fromStdString(tick.label);
        const double top = y - impedanceLabelAboveTick;
        // Here labels climb, so the new one's bottom must clear the last one's top by half the
        // gap. With that top at 2000 and a text height of 200, a top of 1780 is left out and 1770
        // is drawn.
        if (top + paint.textHeight() > labelsTopAt - labelGap / 2) {
            continue;
        }
        // Powers of ten begin at a fixed distance from the axis; other labels vary in length and
        // are set to end just before the tick.
        const double left =
            label.startsWith(QStringLiteral("10^"))
                ? f.plotLeft - impedanceLabelLeftOfAxis
                : f.plotLeft - majorTickHalfLength - labelGap - paint.textWidth(label);
        paint.text(left, top, label, black);
        labelsTopAt = top;
        shown.impedance.push_back(label);
    }
    paint.text(f.plotLeft - impedanceLabelLeftOfAxis, 400, QStringLiteral("Impedance"), black);
    paint.text(f.plotLeft + 3000, f.plotBottom + 600,
               QStringLiteral("Frequency          x = Capacitor Self-Resonant Frequencies"), black);
    paint.text(3500, 200, QStringLiteral("Impedance Maximums and Minimums "), black);
    return shown;
}

// Both ends of the view count as inside. A frequency of 0 has the logarithm minus infinity and a
// negative one has none, so neither passes for a view with finite limits.
bool inView(const PlotViewFrame& view, double frequencyHz) {
    const double exponent = std::log10(frequencyHz);
    return exponent >= view.lowFrequencyExponent && exponent <= view.highFrequencyExponent;
}

} // namespace

std::vector<QPolygonF> curveInView(const DrawnCurve& curve, const PlotViewFrame& view,
                                   double pointsPerTwip) {
    std::vector<QPolygonF> pieces;
    // Only the part of the view that the run covers is drawn, so a curve does not go on past the
    // range it was run for.
    const double low =
        std::max(view.lowFrequencyExponent, static_cast<double>(curve.run.range.startExponent));
    const double high =
        std::min(view.highFrequencyExponent, static_cast<double>(curve.run.range.endExponent));
    // Written as a negation so that a limit that is not a number also ends here, along with ranges
    // that do not meet and banks with no slot in use.
    if (!(low < high) || lastBankSlot(curve.run.valueCount) < 1) {
        return pieces;
    }
    const double widthTwips = viewX(view, std::pow(10.0, high)) - viewX(view, std::pow(10.0, low));
    // A width of 6000 twips at 0.2 points to the twip gives 1200 samples. At least 2 are needed
    // because the step divides by samples - 1, and the upper limit bounds the work at high scales.
    const int samples =
        std::clamp(static_cast<int>(std::ceil(widthTwips * pointsPerTwip)), 2, 40000);
    std::vector<double> hertz;
    hertz.reserve(static_cast<size_t>(samples) + curve.run.turningPoints.size());
    for (int i = 0; i < samples; ++i) {
        // Even steps in the exponent are even steps across the plot: from 3 to 5 with five
        // samples, the exponents are 3, 3.5, 4, 4.5 and 5.
        hertz.push_back(std::pow(10.0, low + (high - low) * i / (samples - 1)));
    }
    const double lowHz = hertz.front();
    const double highHz = hertz.back();
    for (const TurningPoint& turn : curve.run.turningPoints) {
        const double at = turn.frequencyMHz * 1e6;
        // Strictly between the first and last sample, so the ends stay the ends and are not
        // entered twice.
        if (at > lowHz && at < highHz) {
            hertz.push_back(at);
        }
    }
    // The turning points were appended at the end and must be sorted in, or the line would run
    // back across the plot. omegas is filled after this, so index i means the same frequency in
    // all the lists.
    std::sort(hertz.begin(), hertz.end());
    std::vector<double> omegas(hertz.size());
    std::transform(hertz.begin(), hertz.end(), omegas.begin(),
                   [](double f) { return f * (2 * pi); });
    // A curve with a net is computed from the net, and otherwise from the bank alone.
    const BankImpedanceEvaluator evaluator =
        curve.net ? BankImpedanceEvaluator(*curve.net)
                  : BankImpedanceEvaluator(curve.run.bank, curve.run.valueCount);
    const std::vector<ComplexImpedance> impedances = evaluator.at(omegas);
    QPolygonF piece;
    for (size_t i = 0; i < hertz.size(); ++i) {
        const double magnitude = impedances[i].magnitudeOhms;
        // The negated test also catches a magnitude that is not a number. The piece ends here and
        // the next good point starts a new one, so no line bridges the gap; a piece of one point
        // is dropped, as it has no segment.
        if (!(magnitude > 0) || !std::isfinite(magnitude)) {
            if (piece.size() > 1) {
                pieces.push_back(piece);
            }
            piece.clear();
            continue;
        }
        // In a close zoom a point can lie enormously far above or below the plot. Holding it at a
        // large but finite distance keeps the coordinates within what the painter handles.
        piece << QPointF(viewX(view, hertz[i]),
                         std::clamp(viewY(view, magnitude), -farOff, farOff));
    }
    if (piece.size() > 1) {
        pieces.push_back(piece);
    }
    return pieces;
}

// Looks through the display list for the grid's top line instead of keeping a flag. The
// coordinates are compared exactly, so they must pass through the same float and pixel conversions
// as the drawn line, and a change to the grid's top line or tick length must be matched here. The
// ends are ordered first, so the drawing direction does not matter.
bool holdsGrid(const Canvas& graph) {
    const GraphFrame& f = fixedFrame;
    const float row = static_cast<float>(Canvas::pixelY(static_cast<float>(f.plotTop)));
    const float from =
        static_cast<float>(Canvas::pixelX(static_cast<float>(f.plotLeft - majorTickHalfLength)));
    const float to = static_cast<float>(Canvas::pixelX(static_cast<float>(f.plotRight)));
    for (const DisplayItem& item : graph.displayList().items()) {
        if (item.kind == DisplayItem::Kind::Line && item.y1 == row && item.y2 == row &&
            std::min(item.x1, item.x2) == from && std::max(item.x1, item.x2) == to) {
            return true;
        }
    }
    return false;
}

ShownAxisLabels paintZoomedGraph(QPainter& painter, const Canvas& graph, const PlotViewFrame& view,
                                 const std::vector<DrawnCurve>& curves, const ScreenDrawing& how) {
    const double scale = how.pixelsPerTwip;
    const QRectF area(0, 0, graph.widthTwips() * scale, graph.heightTwips() * scale);
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, graph.background());
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    ViewPainter paint(painter, graph, how);
    const GraphFrame& f = fixedFrame;
    const bool grid = holdsGrid(graph);

    if (grid) {
        paintGrid(paint, view);
    }
    // This inner clip is for curves and target lines alone. It is taken off before the markers and
    // the frame, which reach outside the plot.
    painter.save();
    painter.setClipRect(
        QRectF(paint.at(f.plotLeft, f.plotTop), paint.at(f.plotRight, f.plotBottom)),
        Qt::IntersectClip);
    // A point or two to each device pixel across.
    const double pointsPerTwip = 2 * scale * how.devicePixelRatio;
    for (const DrawnCurve& curve : curves) {
        const QColor colour = colourNamed(curve.colourName);
        for (const QPolygonF& piece : curveInView(curve, view, pointsPerTwip)) {
            paint.polyline(piece, colour);
        }
        const std::optional<double>& target = curve.run.inputs.targetImpedanceOhms;
        // Only list file runs show a target line. The lower limit keeps out 0, which has no place
        // on a logarithmic axis.
        if (curve.run.inputs.mode == RunMode::ListFile && target && *target >= 0.00001) {
            const double y = viewY(view, *target);
            paint.line(f.plotLeft, y, f.plotRight, y, colour);
        }
    }
    painter.restore();

    for (const DrawnCurve& curve : curves) {
        const QColor colour = colourNamed(curve.colourName);
        const int last = lastBankSlot(curve.run.valueCount);
        // Bank slots count from 1. Slots holding no capacitor are passed over, as are resonances
        // outside the view, whose markers would otherwise land beside the plot because no plot
        // clip applies here.
        for (int i = 1; i <= last; ++i) {
            const double resonance = curve.run.bank.resonantFrequency[i];
            if (curve.run.bank.count[i] >= 1 && inView(view, resonance)) {
                paint.text(viewX(view, resonance) - 30, f.plotBottom + 30, QStringLiteral("x"),
                           colour);
            }
        }
    }
    // Painted last, so the axes and ticks lie over the ends of the curves.
    const ShownAxisLabels shown = paintFrame(paint, view);
    painter.restore();
    return shown;
}

} // namespace bypass
