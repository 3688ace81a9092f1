// The fixed log-log impedance graph: its geometry, the frame with its ticks,
// labels and captions, the mapping of (frequency, impedance) points to twips,
// the curve colours, and the curve, resonance markers, target line and legend
// row that a run draws.
#pragma once

#include "graph/canvas.h"

#include <QColor>

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

// The plot always spans 10^5 Hz to 10^10 Hz across and 10^-5 ohm to 10^2 ohm up.
inline constexpr int frequencyDecades = 5;
inline constexpr int impedanceDecades = 7;

// Plot geometry in twips on the graph canvas, and the colour of the current
// run's curve. A default record already holds the fixed geometry.
struct GraphFrame {
    double plotLeft = 1000;   // x of the impedance axis, 10^5 Hz
    double plotTop = 800;     // y of 10^2 ohm
    double plotRight = 9000;  // x of 10^10 Hz
    double plotBottom = 6000; // y of the frequency axis, 10^-5 ohm
    int firstFrequencyExponent = 5;
    int firstImpedanceExponent = -5;
    double twipsPerFrequencyDecade = (plotRight - plotLeft) / frequencyDecades;
    double twipsPerImpedanceDecade = (plotBottom - plotTop) / impedanceDecades;
    QColor curveColour{0, 0, 0};
};

// Half the length of a decade's tick: it reaches this far either side of its axis.
inline constexpr double majorTickHalfLength = 75;

// Every line and text of the graph is placed in double precision and handed
// to the canvas in single precision, as these do: a line between two points,
// and one line of text with its top-left corner at a point.
void drawLine(Canvas& canvas, double x1, double y1, double x2, double y2);
void printAt(Canvas& canvas, double x, double y, std::string_view text);

// Puts back the fixed geometry, leaving curveColour as it is. Every run does
// this, and so does adding the grid.
void setFrameGeometry(GraphFrame& frame);

struct CurveStyle {
    QColor colour;
    std::string legendText;
};

// Eight colours for curves 1 to 8, the same again for curves 9 to 16, black
// "(Black)" for every other curve number.
CurveStyle curveStyle(int curveNumber);

// "10^" and the exponent, with a blank in place of the sign when it is not
// negative and one blank after: "10^ 5 ", "10^-5 ".
std::string decadeLabel(int exponent);

// Frequency in hertz to x in twips, and impedance in ohms to y in twips.
double mapFrequency(const GraphFrame& frame, double frequency);
double mapImpedance(const GraphFrame& frame, double impedance);

// Sets the frame and the curve colour for curveNumber, draws axes, ticks,
// decade labels and captions in black over whatever the graph canvas holds, and
// prints the legend heading and this run's row (its colour name and
// outputFileName) on the legend canvas, 250 twips lower for every curve.
// Leaves the graph canvas's foreground black and the legend canvas's in the
// curve colour. Repainting the windows that show the canvases is left to them.
void drawgraphframe(GraphFrame& frame, Canvas& graph, Canvas& legend, int curveNumber,
                    const std::string& outputFileName);

// Puts the pen at the run's first point without drawing.
void beginCurve(const GraphFrame& frame, Canvas& graph, double frequency, double impedance);
// A segment from the pen to the point in the curve colour; the canvas's
// foreground colour is neither used nor changed.
void extendCurve(const GraphFrame& frame, Canvas& graph, double frequency, double impedance);

// Sets the graph canvas's foreground to the curve colour and prints an "x"
// just under the frequency axis at each self-resonant frequency, in order.
void markResonances(const GraphFrame& frame, Canvas& graph, const std::vector<double>& frequencies);

// A horizontal line across the plot at the target impedance, in the graph
// canvas's current foreground colour. The caller decides whether to draw it.
void drawTargetLine(const GraphFrame& frame, Canvas& graph, double impedance);

} // namespace bypass
