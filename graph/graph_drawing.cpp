#include "graph/graph_drawing.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace bypass {

namespace {

const QColor black(0, 0, 0);

// Every decimal logarithm of the graph is taken the same way, so that a point
// at a whole decade lands exactly where the frame puts that decade's tick.
double decimalLog(double value) {
    return std::log(value) / std::log(10.0);
}

// The fixed places of the frame's texts, in twips: decade labels and axis
// captions from the plot's edges, the title on the canvas.
constexpr double frequencyLabelLeftOfTick = 225;
constexpr double frequencyLabelBelowAxis = 250;
constexpr double impedanceLabelLeftOfAxis = 600;
constexpr double impedanceLabelAboveTick = 100;
constexpr double impedanceCaptionTop = 400;
constexpr double frequencyCaptionRightOfAxis = 3000;
constexpr double frequencyCaptionBelowAxis = 600;
constexpr double titleLeft = 3500;
constexpr double titleTop = 200;

// The legend: its heading, then a row for every curve, 250 twips apart.
constexpr double legendHeadingLeft = 1000;
constexpr double legendTop = 150;
constexpr double legendRowHeight = 250;
constexpr double legendColourLeft = 500;
constexpr double legendFileLeft = 1500;

// A resonance marker's "x" sits just under the frequency axis, centred on its
// frequency.
constexpr double markerLeftOfFrequency = 30;
constexpr double markerBelowAxis = 30;

// The target line always runs from the plot's left edge to its right.
constexpr double targetLineLeft = 1000;
constexpr double targetLineRight = 9000;

constexpr double minorTickHalfLength = 40;

void drawFrequencyTick(Canvas& graph, const GraphFrame& frame, double x, double halfLength) {
    drawLine(graph, x, frame.plotBottom - halfLength, x, frame.plotBottom + halfLength);
}

void drawImpedanceTick(Canvas& graph, const GraphFrame& frame, double y, double halfLength) {
    drawLine(graph, frame.plotLeft - halfLength, y, frame.plotLeft + halfLength, y);
}

void drawTicks(const GraphFrame& frame, Canvas& graph) {
    const double dx = frame.twipsPerFrequencyDecade;
    const double dy = frame.twipsPerImpedanceDecade;
    for (int i = 0; i <= frequencyDecades; ++i) {
        drawFrequencyTick(graph, frame, frame.plotLeft + dx * i, majorTickHalfLength);
    }
    for (int i = 0; i <= impedanceDecades; ++i) {
        drawImpedanceTick(graph, frame, frame.plotBottom - i * dy, majorTickHalfLength);
    }
    // Minor ticks at 1, 2, ... 9 times each decade's start; the one at 1 lies on
    // the major tick. There are none past the last decade.
    for (int i = 0; i < frequencyDecades; ++i) {
        for (int j = 1; j <= 9; ++j) {
            const double x = frame.plotLeft + dx * i + dx * decimalLog(j);
            drawFrequencyTick(graph, frame, x, minorTickHalfLength);
        }
    }
    for (int i = 0; i < impedanceDecades; ++i) {
        for (int j = 1; j <= 9; ++j) {
            const double y = frame.plotBottom - i * dy - dy * decimalLog(j);
            drawImpedanceTick(graph, frame, y, minorTickHalfLength);
        }
    }
}

void drawDecadeLabels(const GraphFrame& frame, Canvas& graph) {
    const double dx = frame.twipsPerFrequencyDecade;
    const double dy = frame.twipsPerImpedanceDecade;
    for (int i = 0; i <= frequencyDecades; ++i) {
        printAt(graph, frame.plotLeft + dx * i - frequencyLabelLeftOfTick,
                frame.plotBottom + frequencyLabelBelowAxis,
                decadeLabel(frame.firstFrequencyExponent + i));
    }
    for (int i = 0; i <= impedanceDecades; ++i) {
        printAt(graph, frame.plotLeft - impedanceLabelLeftOfAxis,
                frame.plotBottom - i * dy - impedanceLabelAboveTick,
                decadeLabel(frame.firstImpedanceExponent + i));
    }
}

void drawCaptions(const GraphFrame& frame, Canvas& graph) {
    printAt(graph, frame.plotLeft - impedanceLabelLeftOfAxis, impedanceCaptionTop, "Impedance");
    printAt(graph, frame.plotLeft + frequencyCaptionRightOfAxis,
            frame.plotBottom + frequencyCaptionBelowAxis,
            "Frequency          x = Capacitor Self-Resonant Frequencies");
    printAt(graph, titleLeft, titleTop, "Impedance Maximums and Minimums ");
}

void drawLegend(Canvas& legend, int curveNumber, const CurveStyle& style,
                const std::string& outputFileName) {
    legend.setForeground(black);
    printAt(legend, legendHeadingLeft, legendTop, "Output files");
    // Rows follow the curve number, not the colour, so each run gets a line of its own.
    const double rowY = legendTop + legendRowHeight * curveNumber;
    legend.setForeground(style.colour);
    printAt(legend, legendColourLeft, rowY, style.legendText);
    printAt(legend, legendFileLeft, rowY, outputFileName);
}

} // namespace

void drawLine(Canvas& canvas, double x1, double y1, double x2, double y2) {
    canvas.line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                static_cast<float>(y2));
}

void printAt(Canvas& canvas, double x, double y, std::string_view text) {
    canvas.moveTo(static_cast<float>(x), static_cast<float>(y));
    canvas.printText(text);
}

void setFrameGeometry(GraphFrame& frame) {
    GraphFrame fixed;
    fixed.curveColour = frame.curveColour;
    frame = fixed;
}

CurveStyle curveStyle(int curveNumber) {
    static const std::array<CurveStyle, 8> palette = {{
        {QColor(0, 0, 0), "(Black)"},
        {QColor(255, 0, 0), "(Red)"},
        {QColor(0, 0, 255), "(Blue)"},
        {QColor(0, 255, 0), "(Green)"},
        {QColor(175, 0, 0), "(Maroon)"},
        {QColor(220, 100, 0), "(Orange)"},
        {QColor(200, 0, 200), "(Purple)"},
        {QColor(0, 200, 225), "(Turquise)"},
    }};
    // Curves 9 to 16 take the colours again; only one round is repeated.
    const int index = curveNumber > 8 ? curveNumber - 8 : curveNumber;
    if (index >= 1 && index <= 8) {
        return palette[static_cast<std::size_t>(index - 1)];
    }
    return {black, "(Black)"};
}

std::string decadeLabel(int exponent) {
    const std::string sign = exponent < 0 ? "-" : " ";
    return "10^" + sign + std::to_string(std::abs(exponent)) + " ";
}

double mapFrequency(const GraphFrame& frame, double frequency) {
    return frame.plotLeft +
           frame.twipsPerFrequencyDecade * (decimalLog(frequency) - frame.firstFrequencyExponent);
}

double mapImpedance(const GraphFrame& frame, double impedance) {
    return frame.plotBottom -
           frame.twipsPerImpedanceDecade * (decimalLog(impedance) - frame.firstImpedanceExponent);
}

void drawgraphframe(GraphFrame& frame, Canvas& graph, Canvas& legend, int curveNumber,
                    const std::string& outputFileName) {
    graph.setForeground(black);
    setFrameGeometry(frame);
    // Axes along the left and bottom only; the grid adds the top and right edges.
    drawLine(graph, frame.plotLeft, frame.plotTop, frame.plotLeft, frame.plotBottom);
    drawLine(graph, frame.plotLeft, frame.plotBottom, frame.plotRight, frame.plotBottom);
    drawTicks(frame, graph);
    drawDecadeLabels(frame, graph);
    drawCaptions(frame, graph);

    const CurveStyle style = curveStyle(curveNumber);
    frame.curveColour = style.colour;
    drawLegend(legend, curveNumber, style, outputFileName);
}

void beginCurve(const GraphFrame& frame, Canvas& graph, double frequency, double impedance) {
    graph.moveTo(static_cast<float>(mapFrequency(frame, frequency)),
                 static_cast<float>(mapImpedance(frame, impedance)));
}

void extendCurve(const GraphFrame& frame, Canvas& graph, double frequency, double impedance) {
    graph.lineTo(static_cast<float>(mapFrequency(frame, frequency)),
                 static_cast<float>(mapImpedance(frame, impedance)), frame.curveColour);
}

void markResonances(const GraphFrame& frame, Canvas& graph,
                    const std::vector<double>& frequencies) {
    graph.setForeground(frame.curveColour);
    for (const double frequency : frequencies) {
        printAt(graph, mapFrequency(frame, frequency) - markerLeftOfFrequency,
                frame.plotBottom + markerBelowAxis, "x");
    }
}

void drawTargetLine(const GraphFrame& frame, Canvas& graph, double impedance) {
    const double y = mapImpedance(frame, impedance);
    drawLine(graph, targetLineLeft, y, targetLineRight, y);
}

} // namespace bypass
