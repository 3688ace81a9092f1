// Looking at what a run drew on the graph canvas.
#pragma once

#include "graph/canvas.h"
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"

#include <QColor>
#include <QImage>

namespace bypass {

// Share of the pixels on the row of impedance z, across the plot, that have
// the colour: near 1 where a horizontal line such as the target line lies.
inline double rowShare(const GraphCanvases& canvases, double z, QColor colour) {
    const QImage& image = canvases.graph.image();
    const int y = Canvas::pixelY(mapImpedance(canvases.frame, z));
    int hits = 0, total = 0;
    for (int x = Canvas::pixelX(1100); x <= Canvas::pixelX(8900); ++x, ++total) {
        hits += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return static_cast<double>(hits) / total;
}

} // namespace bypass
