// The graph canvas drawn for a zoomed view on the screen: the frame's axes,
// ticks, labels and captions afresh for the ranges shown, and every curve
// drawn this session computed again from its run's bank (or net) at the
// screen's resolution, with its target line and resonance markers, and the
// grid where the canvas holds one. The canvas itself keeps the fixed frame.
#pragma once

#include "graph/canvas.h"
#include "graph/drawn_curve.h"
#include "graph/plot_view_frame.h"
#include "graph/screen_drawing.h"

#include <QPolygonF>
#include <QString>

#include <vector>

class QPainter;

namespace bypass {

// The axis labels as shown, left to right and bottom to top; labels that
// would overlap their neighbour are left out.
struct ShownAxisLabels {
    std::vector<QString> frequency;
    std::vector<QString> impedance;
};

// Paints the whole canvas area (from the painter's origin, how.pixelsPerTwip
// painter units to the twip) for the view.
ShownAxisLabels paintZoomedGraph(QPainter& painter, const Canvas& graph, const PlotViewFrame& view,
                                 const std::vector<DrawnCurve>& curves, const ScreenDrawing& how);

// The curve's points across the view, in twips: the bank's |Z| at about
// pointsPerTwip points to the twip of the plot's width, and at each of the
// run's turning points, so that no peak or dip between samples is missed
// (between turning points |Z| only rises or falls). Pieces break where |Z|
// is not a positive number.
std::vector<QPolygonF> curveInView(const DrawnCurve& curve, const PlotViewFrame& view,
                                   double pointsPerTwip);

// Whether Show Grid has drawn on the canvas since it was last erased (its
// line along the plot's top edge is there).
bool holdsGrid(const Canvas& graph);

} // namespace bypass
