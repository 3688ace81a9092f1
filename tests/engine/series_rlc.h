// The analytic impedance of one series R-L-C and what a fixture measures of
// it, for tests that build data from a known part.
#pragma once

#include "engine/analysis/part_impedance.h"
#include "engine/bank/capacitor_bank.h"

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

// Network parameters, in the Touchstone file order, of a part of impedance z
// in a fixture of reference resistance r, from circuit theory: one port,
// Z = z / r, Y = r / z, S = (z - r) / (z + r); across a through line
// (shunt), S11 = -r / (2z + r), S21 = 2z / (2z + r), and its Z matrix is z / r
// everywhere; in the line (series), S11 = z / (z + 2r), S21 = 2r / (z + 2r),
// and its Y matrix is r / z on the diagonal, -r / z off it. A shunt part has
// no Y matrix and a series part no Z matrix.
inline std::vector<std::complex<double>> fixtureNetwork(std::complex<double> z, double r, int ports,
                                                        TouchstoneParameter parameter,
                                                        TwoPortConnection connection) {
    using Complex = std::complex<double>;
    if (ports == 1) {
        switch (parameter) {
        case TouchstoneParameter::Z:
            return {z / r};
        case TouchstoneParameter::Y:
            return {r / z};
        case TouchstoneParameter::S:
            return {(z - r) / (z + r)};
        }
    }
    const bool shunt = connection == TwoPortConnection::ShuntThrough;
    if (parameter == TouchstoneParameter::Z && shunt) {
        const Complex n = z / r;
        return {n, n, n, n};
    }
    if (parameter == TouchstoneParameter::Y && !shunt) {
        const Complex n = r / z;
        return {n, -n, -n, n};
    }
    const Complex s11 = shunt ? -r / (2.0 * z + r) : z / (z + 2 * r);
    const Complex s21 = shunt ? 2.0 * z / (2.0 * z + r) : 2 * r / (z + 2 * r);
    return {s11, s21, s21, s11};
}

} // namespace bypass
