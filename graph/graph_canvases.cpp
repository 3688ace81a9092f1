/*
 * Sets the canvases' font through designFont and wipes both drawings together, leaving the frame's
 * values alone.
 */
#include "graph/graph_canvases.h"

#include "graph/fonts.h"

namespace bypass {

QFont canvasFont(bool bold) {
    return designFont(Typeface::MsSansSerif, 8.25, bold ? Weight::Bold : Weight::Regular);
}

void GraphCanvases::clearBoth() {
    legend.clear();
    graph.clear();
}

} // namespace bypass
