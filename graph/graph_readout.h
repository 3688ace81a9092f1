// Values read off the graph under the pointer: the frequency at a point of
// the plot and, for every curve drawn this session whose range holds it, the
// bank's |Z| there, computed from the bank rather than read from pixels, with
// the curve's nearest turning point.
#pragma once

#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep.h"
#include "graph/drawn_curve.h"
#include "graph/graph_drawing.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct CurveReadout {
    std::string label; // "Black (run1.txt)"
    ComplexImpedance impedance;
    std::optional<TurningPoint> nearestTurningPoint; // none when the run found none
};

struct GraphReadout {
    double frequencyHz = 0;
    std::vector<CurveReadout> curves; // in the order the curves were drawn
};

// The frequency at a point of the graph canvas (twips), the inverse of
// mapFrequency; nothing outside the plot, the rectangle from (plotLeft,
// plotTop) to (plotRight, plotBottom).
std::optional<double> frequencyAtTwips(const GraphFrame& frame, double xTwips, double yTwips);

// Each curve whose swept range, 10^startExponent to 10^endExponent Hz, holds
// the frequency: its impedance there and, of its turning points, the one
// nearest on the graph's logarithmic scale (the lower of two as near).
GraphReadout readGraphAt(const std::vector<DrawnCurve>& curves, double frequencyHz);

// "f = 12.35 MHz | Black (run1.txt): |Z| = 0.01234 ohm, nearest Max at 15.1 MHz
// (0.04561 ohm) | Red (run2.txt): ...", every number with 4 significant digits
// and each frequency in kHz, MHz or GHz.
std::string readoutLine(const GraphReadout& readout);

// The same in full, one line for the frequency and one for each curve: the
// readout's tooltip and what assistive technology reads.
std::string readoutText(const GraphReadout& readout);

// A hundredth of a decade: how far one arrow key moves the readout.
inline constexpr double readoutStepDecades = 0.01;

// The frequency `steps` readout steps from hertz, held between lowestHz and
// highestHz.
double steppedReadoutFrequency(double hertz, int steps, double lowestHz, double highestHz);
// The same by steps of stepDecades (a zoomed view's own step).
double steppedReadoutFrequency(double hertz, int steps, double lowestHz, double highestHz,
                               double stepDecades);

// The line for a point of the graph canvas; empty outside the plot.
std::string readoutLineAtTwips(const GraphFrame& frame, const std::vector<DrawnCurve>& curves,
                               double xTwips, double yTwips);

// A frequency as the readout writes it: "150 kHz", "12.35 MHz", "2.5 GHz".
std::string readoutFrequencyText(double hertz);

} // namespace bypass
