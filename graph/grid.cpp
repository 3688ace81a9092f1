#include "graph/grid.h"

namespace bypass {

void drawGrid(GraphFrame& frame, Canvas& graph) {
    graph.setForeground(QColor(0, 0, 0));
    setFrameGeometry(frame);
    // Worked out as the frame's ticks are, so each line meets its tick
    // exactly, and runs on past its axis as far as the major ticks reach.
    const double dx = frame.twipsPerFrequencyDecade;
    const double dy = frame.twipsPerImpedanceDecade;
    for (int i = 0; i <= frequencyDecades; ++i) {
        const double x = frame.plotLeft + dx * i;
        drawLine(graph, x, frame.plotTop, x, frame.plotBottom + majorTickHalfLength);
    }
    for (int i = 0; i <= impedanceDecades; ++i) {
        const double y = frame.plotBottom - i * dy;
        drawLine(graph, frame.plotLeft - majorTickHalfLength, y, frame.plotRight, y);
    }
}

} // namespace bypass
