// The part of the impedance graph the graph window shows on the screen: the
// frequency and impedance ranges that the plot's fixed rectangle (from
// plotLeft to plotRight and plotTop to plotBottom of GraphFrame) spans, as
// decimal exponents. The canvases, printing and pictures always hold the
// fixed frame; only the window's view zooms and pans.
#pragma once

#include "graph/graph_drawing.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct PlotViewFrame {
    double lowFrequencyExponent = 5;   // at plotLeft
    double highFrequencyExponent = 10; // at plotRight
    double lowImpedanceExponent = -5;  // at plotBottom
    double highImpedanceExponent = 2;  // at plotTop
    bool operator==(const PlotViewFrame&) const = default;
};

// The narrowest view, in decades, either way: a few hundred sweep points of
// the finest step across.
inline constexpr double narrowestViewDecades = 0.001;

// The fixed frame: 10^5 to 10^10 Hz by 10^-5 to 10^2 ohm. The view never
// reaches past it.
PlotViewFrame resetView();
bool isHomeView(const PlotViewFrame& view);

// The view zoomed by factor (above 1: in) about a point of the plot given as
// fractions of its width from the left and of its height from the bottom; the
// point keeps its place where the limits allow.
PlotViewFrame zoomAbout(const PlotViewFrame& view, double xFraction, double yFraction,
                        double factor);
// The view moved by fractions of its own width (positive: towards higher
// frequencies) and height (positive: towards higher impedances), held inside
// the fixed frame.
PlotViewFrame pan(const PlotViewFrame& view, double xFraction, double yFraction);

// Where a frequency and an impedance lie on the graph canvas (twips) in this
// view; the fixed view maps exactly as mapFrequency and mapImpedance.
double viewX(const PlotViewFrame& view, double frequencyHz);
double viewY(const PlotViewFrame& view, double impedanceOhms);
// The frequency at a point of the canvas in this view; nothing outside the
// plot's rectangle. The fixed view gives exactly frequencyAtTwips.
std::optional<double> viewFrequencyAt(const PlotViewFrame& view, double xTwips, double yTwips);
// A frame whose mapFrequency and mapImpedance give this view's places, for
// drawing that maps points through a GraphFrame; its plot fields are not the
// visible rectangle.
GraphFrame mappingFrame(const PlotViewFrame& view);

// The visible frequency span in decades.
inline double frequencySpanDecades(const PlotViewFrame& view) {
    return view.highFrequencyExponent - view.lowFrequencyExponent;
}

// One tick of an axis in the view.
struct AxisTick {
    double value = 0; // hertz or ohms
    bool major = false;
    std::string
        label; // majors only: "10^ 6 " where the view shows whole decades, else "2 MHz", "0.05"
};

// The ticks of each axis, in increasing value: each decade as the fixed frame
// has it (labelled "10^ 6 ", with minor ticks at 2 to 9) while three decades
// or more show; 1, 2 and 5 of each decade, then 1 to 9, and then evenly
// spaced round values as the view narrows, labelled in hertz with a unit
// ("200 kHz", "12.5 MHz") and in ohms ("0.05").
std::vector<AxisTick> frequencyTicks(const PlotViewFrame& view);
std::vector<AxisTick> impedanceTicks(const PlotViewFrame& view);

} // namespace bypass
