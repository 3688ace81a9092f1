#include "grid.h"

namespace bypass {

namespace {

constexpr double overhang = 75;

void drawLine(Canvas& canvas, double x1, double y1, double x2, double y2) {
    canvas.line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2));
}

} // namespace

void drawGrid(GraphFrame& frame, Canvas& graph) {
    graph.setForeground(QColor(0, 0, 0));
    setFrameGeometry(frame);
    // Worked out as the frame's ticks are, so each line meets its tick exactly.
    const double dx = frame.twipsPerFrequencyDecade;
    const double dy = frame.twipsPerImpedanceDecade;
    for (int i = 0; i <= frequencyDecades; ++i) {
        const double x = frame.plotLeft + dx * i;
        drawLine(graph, x, frame.plotTop, x, frame.plotBottom + overhang);
    }
    for (int i = 0; i <= impedanceDecades; ++i) {
        const double y = frame.plotBottom - i * dy;
        drawLine(graph, frame.plotLeft - overhang, y, frame.plotRight, y);
    }
}

} // namespace bypass
