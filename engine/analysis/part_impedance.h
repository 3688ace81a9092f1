// A part's impedance from its Touchstone data: a one-port measurement of the
// part itself, or a two-port through measurement with the part across the line
// (shunt-through) or in it (series-through).
#pragma once

#include "engine/files/touchstone.h"

#include <complex>
#include <string>
#include <vector>

namespace bypass {

enum class TwoPortConnection {
    ShuntThrough,  // the part from the through line to ground: Z = (R/2) S21 / (1 - S21)
    SeriesThrough, // the part in the through line: Z = 2R (1 - S21) / S21
};

struct PartImpedance {
    std::vector<double> frequencies;              // hertz, as in the data
    std::vector<std::complex<double>> impedances; // ohms, one per frequency
    std::string error; // empty on success; otherwise the frequency and why
};

// One-port Z directly; one-port S and Y through the reference resistance R.
// Two-port Z and Y data are first turned into S parameters with R, then S21
// gives the impedance for the connection. Points at 0 Hz are left out. A
// point above 0 Hz at which the impedance is not finite (for example S21 = 1
// shunt-through) refuses the whole data.
PartImpedance partImpedance(const TouchstoneData& data,
                            TwoPortConnection connection = TwoPortConnection::ShuntThrough);

} // namespace bypass
