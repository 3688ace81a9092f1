// The contributors of a curve's power net, each alone (the VRM, the plane,
// the capacitor bank with its mounting), as thin dashed curves in the
// curve's colour beside the net's own curve, with a key above the plot.
// They are painted over a picture of the canvas, never on the canvas, so
// the window's printing and its pictures stay as they were.
#pragma once

#include "engine/net/net_contributors.h"
#include "graph/canvas.h"
#include "graph/drawn_curve.h"
#include "graph/graph_drawing.h"

#include <QColor>
#include <QImage>

#include <vector>

class QPainter;

namespace bypass {

struct ContributorTrace {
    NetContributor contributor = NetContributor::Bank;
    QColor colour;             // a paler tint of its curve's colour
    std::vector<double> hertz; // in increasing frequency
    std::vector<double> ohms;
};

// The curve's colour from its legend name ("Black", "Red", ...); black for a
// name the palette does not hold.
QColor drawnCurveColour(const DrawnCurve& curve);

// The contributors of every curve whose run had a net, curve by curve in
// drawing order, over each run's own range.
std::vector<ContributorTrace> contributorTraces(const std::vector<DrawnCurve>& curves);

// Each trace as a dashed polyline (a pattern of its own for each kind of
// contributor), its points placed by `mapping` (the frame itself, or the
// window's zoomed view) and clipped to the frame's plot, and, when there is
// any, a key naming the patterns above the plot's right end. pixelsPerTwip
// maps the graph canvas to the painter; devicePixelRatio keeps the lines one
// device pixel wide.
void paintContributorCurves(QPainter& painter, const GraphFrame& frame, const GraphFrame& mapping,
                            const QFont& canvasFont, const std::vector<ContributorTrace>& traces,
                            double pixelsPerTwip, double devicePixelRatio = 1);

// A copy of the graph canvas's image (300 dots per inch) with the traces
// painted on it, for a saved picture.
QImage graphImageWithContributors(const Canvas& graph, const GraphFrame& frame,
                                  const std::vector<ContributorTrace>& traces);

} // namespace bypass
