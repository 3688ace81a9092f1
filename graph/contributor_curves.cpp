/*
 * Draws the curves of a net's contributors, dashed and paler than the net's own curve, with a key
 * above the plot. contributorTraces computes them once per drawn curve as plain frequencies and
 * ohms; paintContributorCurves then maps them through a frame at whatever scale the painter needs.
 * The same painting serves a screen and, through graphImageWithContributors, a picture at the
 * canvas's resolution. The canvas itself is not drawn on.
 */
#include "graph/contributor_curves.h"

#include "engine/sweep/contributor_curves.h"
#include "graph/exact_size_font.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace bypass {

namespace {

// 1440 / 300 = 4.8 twips, the thickness of a line on the canvas.
constexpr double twipsPerCanvasPixel = static_cast<double>(twipsPerInch) / canvasDotsPerInch;

// Dash patterns in twips (dash, gap, ...), so that a picture and a screen
// show the same pattern at their own resolutions.
std::vector<double> dashTwips(NetContributor contributor) {
    // Each pattern has an even number of entries, dash then gap, as Qt's dash patterns require.
    // The return after the switch covers a value outside the enumerators.
    switch (contributor) {
    case NetContributor::Vrm:
        return {100, 60};
    case NetContributor::Plane:
        return {20, 45};
    case NetContributor::Bank:
        return {100, 45, 20, 45};
    }
    return {100, 60};
}

// Between the curve's colour and white: the net's own curve stays the
// strongest line.
QColor paler(QColor colour) {
    // Moves each channel two fifths of the way to 255, in whole numbers: 0 becomes 102, 200
    // becomes 222 and 255 stays, so pure red turns into (255, 102, 102).
    const auto mix = [](int channel) { return channel + (255 - channel) * 2 / 5; };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

QPen contributorPen(QColor colour, NetContributor contributor, double pixelsPerTwip,
                    double devicePixelRatio) {
    // As thick as a canvas line at this scale, but never thinner than one device pixel. At 300
    // dots per inch the scale is about 0.208 pixels to the twip, so the width is 1 and a dash of
    // 100 twips is about 20.8 pen widths.
    const double width = std::max(1.0 / devicePixelRatio, twipsPerCanvasPixel * pixelsPerTwip);
    QPen pen(colour, width, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    QList<qreal> pattern;
    for (double twips : dashTwips(contributor)) {
        // Dashes are measured in pen widths.
        pattern << std::max(1.0, twips * pixelsPerTwip / width);
    }
    pen.setDashPattern(pattern);
    return pen;
}

// The trace's points as polylines: a point whose |Z| is not a positive
// finite number (the bank at the resonance of a part without ESR) breaks it.
QPainterPath tracePath(const GraphFrame& frame, const ContributorTrace& trace, double scale) {
    // The test is written as !(ohms > 0) so that a value that is not a number breaks the line too.
    // After a break the next good point starts a new polyline; a good point with breaks on both
    // sides adds only a moveTo and so no segment.
    QPainterPath path;
    bool open = false;
    for (std::size_t i = 0; i < trace.hertz.size() && i < trace.ohms.size(); ++i) {
        const double ohms = trace.ohms[i];
        if (!(ohms > 0) || !std::isfinite(ohms)) {
            open = false;
            continue;
        }
        const QPointF point(mapFrequency(frame, trace.hertz[i]) * scale,
                            mapImpedance(frame, ohms) * scale);
        if (open) {
            path.lineTo(point);
        } else {
            path.moveTo(point);
            open = true;
        }
    }
    return path;
}

void paintKey(QPainter& painter, const GraphFrame& frame, const QFont& canvasFont,
              const std::vector<NetContributor>& shown, double scale, double devicePixelRatio) {
    QFont font = canvasFont;
    font.setStyleStrategy(QFont::PreferAntialias);
    // A point is 1/72 inch, or 20 twips, so an 8-point font is 160 twips high before scaling.
    // Sizing it this way keeps the key in proportion to the graph at each scale.
    const ExactSizeFont text(font, canvasFont.pointSizeF() * twipsPerInch / 72.0 * scale);
    constexpr double sampleTwips = 400;
    constexpr double gapTwips = 80;
    constexpr double rowTwips = 200;
    double widest = 0;
    for (NetContributor contributor : shown) {
        widest =
            std::max(widest, text.horizontalAdvance(QString::fromUtf8(
                                 contributorCaption(contributor).data(),
                                 static_cast<qsizetype>(contributorCaption(contributor).size()))));
    }
    // Right-aligned on the plot's right end, its rows ending just above the plot.
    const double left = frame.plotRight * scale - widest - (sampleTwips + gapTwips) * scale;
    // In twips, unlike left, which is already scaled. Two rows start 440 twips above the plot and
    // end 40 above it.
    double top = frame.plotTop - 40 - rowTwips * static_cast<double>(shown.size());
    const QColor ink(64, 64, 64);
    for (NetContributor contributor : shown) {
        const double middle = (top + rowTwips / 2) * scale;
        painter.setPen(contributorPen(ink, contributor, scale, devicePixelRatio));
        painter.drawLine(QPointF(left, middle), QPointF(left + sampleTwips * scale, middle));
        painter.setPen(ink);
        const std::string_view caption = contributorCaption(contributor);
        // draw takes the baseline: half the text's height up from the row's middle is its top, and
        // the ascent leads down from there.
        text.draw(painter,
                  QPointF(left + (sampleTwips + gapTwips) * scale,
                          middle - text.height() / 2 + text.ascent()),
                  QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
        top += rowTwips;
    }
}

} // namespace

// Finds the colour by comparing the curve's colour name, put in brackets, with the legend texts of
// styles 1 to 8. A name that matches none gives black.
QColor drawnCurveColour(const DrawnCurve& curve) {
    for (int number = 1; number <= 8; ++number) {
        const CurveStyle style = curveStyle(number);
        if (style.legendText == "(" + curve.colourName + ")") {
            return style.colour;
        }
    }
    return QColor(0, 0, 0);
}

// Curves without a net are skipped. Each trace gets its own copy of the frequencies, so it does
// not depend on the curve it came from.
std::vector<ContributorTrace> contributorTraces(const std::vector<DrawnCurve>& curves) {
    std::vector<ContributorTrace> traces;
    for (const DrawnCurve& curve : curves) {
        if (!curve.net) {
            continue;
        }
        const ContributorCurves found = contributorCurves(*curve.net, curve.run.range);
        std::vector<double> hertz;
        hertz.reserve(found.frequencies.size());
        for (const SweepFrequency& frequency : found.frequencies) {
            hertz.push_back(frequency.hertz());
        }
        for (const ContributorCurve& each : found.curves) {
            traces.push_back(ContributorTrace{each.contributor, paler(drawnCurveColour(curve)),
                                              hertz, each.ohms});
        }
    }
    return traces;
}

// frame places the clip and the key, while mapping places the points; they can differ, as when the
// plot area shows another range of values. scale turns the twips of both into painter units.
void paintContributorCurves(QPainter& painter, const GraphFrame& frame, const GraphFrame& mapping,
                            const QFont& canvasFont, const std::vector<ContributorTrace>& traces,
                            double pixelsPerTwip, double devicePixelRatio) {
    if (traces.empty()) {
        return;
    }
    const double scale = pixelsPerTwip;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.save();
    painter.setClipRect(QRectF(QPointF(frame.plotLeft * scale, frame.plotTop * scale),
                               QPointF(frame.plotRight * scale, frame.plotBottom * scale)),
                        Qt::IntersectClip);
    std::vector<NetContributor> shown;
    for (const ContributorTrace& trace : traces) {
        painter.setPen(contributorPen(trace.colour, trace.contributor, scale, devicePixelRatio));
        painter.drawPath(tracePath(mapping, trace, scale));
        if (std::find(shown.begin(), shown.end(), trace.contributor) == shown.end()) {
            shown.push_back(trace.contributor);
        }
    }
    // Lifts the clip to the plot, which would otherwise cut off the key above it.
    painter.restore();
    // Puts the key's rows in the order of the enumerators, whichever trace came first.
    std::sort(shown.begin(), shown.end());
    paintKey(painter, frame, canvasFont, shown, scale, devicePixelRatio);
    painter.restore();
}

QImage graphImageWithContributors(const Canvas& graph, const GraphFrame& frame,
                                  const std::vector<ContributorTrace>& traces) {
    // A deep copy, so the traces stay out of the canvas's persistent image.
    QImage picture = graph.image().copy();
    QPainter painter(&picture);
    paintContributorCurves(painter, frame, frame, graph.font(), traces,
                           static_cast<double>(canvasDotsPerInch) / twipsPerInch);
    // Ended by hand, so that no painter is still open on the picture when it is returned.
    painter.end();
    return picture;
}

} // namespace bypass
