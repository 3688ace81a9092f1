// The two canvases every run draws on, and the frame geometry that goes with
// them: one instance, shared by the graph windows and the runs.
#pragma once

#include "graph/canvas.h"
#include "graph/graph_drawing.h"

#include <QFont>

namespace bypass {

// Client areas of the graph window and of the graph data window.
inline constexpr int graphCanvasWidthTwips = 9510;
inline constexpr int graphCanvasHeightTwips = 7620;
inline constexpr int legendCanvasWidthTwips = 6840;
inline constexpr int legendCanvasHeightTwips = 6675;

// "MS Sans Serif" 8.25 points, or the nearest sans-serif face of that size
// where it is not installed.
QFont canvasFont(bool bold);

struct GraphCanvases {
    Canvas graph{graphCanvasWidthTwips, graphCanvasHeightTwips, canvasFont(true)};
    Canvas legend{legendCanvasWidthTwips, legendCanvasHeightTwips, canvasFont(false)};
    GraphFrame frame;

    // Erases both drawings to their background colours, legend first, and
    // puts both pens at (0, 0).
    void clearBoth();
};

} // namespace bypass
