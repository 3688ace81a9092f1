// The bank's impedance for other programs: log-spaced frequencies over the
// run's range with every turning point's own frequency, each with the complex
// impedance the sweep's engine gives there; and its CSV text.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/impedance_point.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/sweep_frequency.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

inline constexpr int defaultPointsPerDecade = 200;
inline constexpr int maximumPointsPerDecade = 10000;

// 10^startExponent to 10^endExponent Hz inclusive, pointsPerDecade points per
// decade at 10^(startExponent + j / pointsPerDecade), merged in increasing
// order with the given sweep frequencies (the turning points'); a frequency
// in both lists appears once, as the sweep frequency. Decade frequencies are
// exact and formed as the sweep forms them, so they share its bits.
std::vector<SweepFrequency> exportFrequencies(const SweepRange& range, int pointsPerDecade,
                                              const std::vector<SweepFrequency>& turningPoints);

struct ImpedanceCurve {
    std::vector<ImpedancePoint> points;
    std::string error; // empty on success
};

// The export of a completed run: its bank (values 1 .. valueCount), its range
// and the turning points its sweep reported, in their order. At a turning
// point the magnitude and phase are that turning point's, bit for bit.
// With a power net, the net's impedance (the bank then is the net's nominal
// bank and is not read).
ImpedanceCurve impedanceCurve(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                              const std::vector<TurningPoint>& turns, int pointsPerDecade,
                              const NetCircuit* net = nullptr);

// RFC 4180 CSV with CR LF line ends: the header row
// frequency_Hz,Z_real_ohm,Z_imag_ohm,Z_magnitude_ohm,phase_deg, then one row
// per point, every number with 15 significant digits and "." as the point.
// The text goes to the sink in pieces, in order.
void writeImpedanceCsv(const std::vector<ImpedancePoint>& points,
                       const std::function<void(std::string_view)>& sink);
std::string impedanceCsv(const std::vector<ImpedancePoint>& points);

inline constexpr std::string_view impedanceCsvHeader =
    "frequency_Hz,Z_real_ohm,Z_imag_ohm,Z_magnitude_ohm,phase_deg";

} // namespace bypass
