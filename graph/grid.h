// The decade grid that Show Grid adds to the graph.
#pragma once

#include "graph/canvas.h"
#include "graph/graph_drawing.h"

namespace bypass {

// Puts back the frame's fixed geometry, sets the graph canvas's foreground to
// black and draws, in it, one line per decade each way across the plot, the
// top and right edges included. Each line runs on 75 twips past its axis on
// the side of the decade labels, as far as the major ticks reach.
void drawGrid(GraphFrame& frame, Canvas& graph);

} // namespace bypass
