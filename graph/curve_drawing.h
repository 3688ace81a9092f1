// Drawing a long run of curve points quickly. A fine sweep puts thousands of
// points on one pixel column; drawing each point's segment would cost one
// painter call per point. Here each column costs a few: its vertical extent,
// and the segments that join it to its neighbours. The picture is the same,
// pixel for pixel, as extendCurve point after point.
#pragma once

#include "canvas.h"
#include "graph_drawing.h"

namespace bypass {

// Draws the segments from the pen through every point in turn, in the curve
// colour, and leaves the pen at the last point, as `count` extendCurve calls.
void extendCurvePoints(const GraphFrame& frame, Canvas& graph, const double* frequencies,
                       const double* impedances, int count);

} // namespace bypass
