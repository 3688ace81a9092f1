// The analytic impedance of one series R-L-C, for tests that build data from
// a known part.
#pragma once

#include "run_state.h"

#include <cmath>
#include <complex>
#include <vector>

namespace bypass {

struct SeriesRlc {
    double capacitance; // farads
    double inductance;  // henries
    double resistance;  // ohms
};

inline std::complex<double> seriesRlcImpedance(const SeriesRlc& part, double frequency) {
    const double omega = 2 * pi * frequency;
    return {part.resistance, omega * part.inductance - 1 / (omega * part.capacitance)};
}

// `perDecade` log-spaced frequencies from `from` up to `to` hertz.
inline std::vector<double> logFrequencies(double from, double to, int perDecade) {
    std::vector<double> frequencies;
    const int count = static_cast<int>(std::round(std::log10(to / from) * perDecade));
    for (int i = 0; i <= count; ++i) {
        frequencies.push_back(from * std::pow(10.0, static_cast<double>(i) / perDecade));
    }
    return frequencies;
}

} // namespace bypass
