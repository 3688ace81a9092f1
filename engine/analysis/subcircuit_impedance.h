// A subcircuit's impedance between its two ports, from its netlist: modified
// nodal analysis with the second port as reference, a 1 A current into the
// first port, node voltages and the currents of the inductors (and of the
// other elements too) as the unknowns, so that a milliohm branch at
// kilohertz keeps every digit; solved in complex double.
#pragma once

#include "engine/files/spice_model.h"

#include <atomic>
#include <complex>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace bypass {

struct SubcircuitImpedance {
    std::vector<double> frequencies;              // hertz
    std::vector<std::complex<double>> impedances; // ohms, one per frequency
    std::string error;    // empty on success; otherwise the frequency and why
    bool stopped = false; // the caller's stop flag was raised: no curve, no error
};

// What a caller lends a long evaluation: the flag that stops it between
// points, and a call after each point with the number done so far.
struct EvaluationWatch {
    const std::atomic<bool>* stop = nullptr;
    std::function<void(size_t pointsDone)> pointDone;
};

// Z at each frequency (above 0 Hz). A frequency at which the equations have
// no single solution (an ideal parallel resonance) refuses the whole curve.
SubcircuitImpedance subcircuitImpedance(const FlatCircuit& circuit,
                                        std::span<const double> frequencies,
                                        const EvaluationWatch& watch = {});

// The points of a fit band: pointsPerDecade per decade from lowHz to highHz,
// both ends included, evenly spaced in log frequency.
std::vector<double> logSpacedFrequencies(double lowHz, double highHz, int pointsPerDecade);

} // namespace bypass
