// The impedance the load sees, as partial fractions of the net's own circuit:
//
//   Z(s) = L s + D + sum over i of r_i / (s - p_i)
//
// The poles p_i are the zeros of the shunt admittance Y(s) (the VRM, the
// plane and every capacitor branch at the bank's node), found as the roots of
// Y's numerator without ever forming its coefficients: an Aberth iteration
// on the numerator's logarithmic derivative, Y'/Y + sum 1 / (s - q_j) over the
// branches' own poles q_j, which are known in closed form. Each step costs
// O(m^2) for m poles. The residues are 1 / Y'(p_i). L is the spreading
// inductance plus the shunt's inductance at high frequency (when no
// capacitance holds the node there); D is the spreading resistance plus the
// shunt's limit at high frequency.
//
// The time domain takes the plane's capacitance without its loss tangent:
// a conductance proportional to frequency has no exact lumped response.
#pragma once

#include "engine/net/power_net.h"

#include <complex>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct LoadPoles {
    double seriesInductanceHenries = 0; // L
    double directOhms = 0;              // D
    // Real, or in exactly conjugate pairs (the one with the positive
    // imaginary part first), with the residues to match.
    std::vector<std::complex<double>> poles;
    std::vector<std::complex<double>> residues; // ohms per second, one per pole
    double dcOhms = 0;                          // Z(0) = R_vrm + R_spread
};

// The shunt admittance in the terms its poles are known in:
//   Y(s) = C s + G + sum w / (s + c)  (the VRM with inductance)
//                  + sum h s / (s + c)  (a branch with no inductance)
//                  + sum g s / (s^2 + a s + b)  (a branch with L, C and R)
// Branches with the same poles are summed into one term.
struct ShuntTerms {
    struct FirstOrder {
        double weight = 0;
        double corner = 0;
    };
    struct Resonant {
        double weight = 0;  // count / L
        double damping = 0; // R / L
        double square = 0;  // 1 / (L C)
    };
    double capacitance = 0;
    double conductance = 0;
    std::vector<FirstOrder> inductive; // w / (s + c)
    std::vector<FirstOrder> lossy;     // h s / (s + c)
    std::vector<Resonant> resonant;
};

ShuntTerms shuntTerms(const NetCircuit& circuit);

// Y(s) and dY/ds from the terms.
std::complex<double> shuntValue(const ShuntTerms& terms, std::complex<double> s);
std::complex<double> shuntSlope(const ShuntTerms& terms, std::complex<double> s);

struct LoadPolesResult {
    std::optional<LoadPoles> poles;
    std::string error; // empty when poles holds the expansion
};

// The partial fractions of the load's impedance. The circuit must have a VRM.
// Refuses (error) when the expansion does not reproduce the circuit's
// impedance along the frequency axis to 1e-7 relative.
LoadPolesResult loadPoles(const NetCircuit& circuit);

// Z(s) from the partial fractions.
std::complex<double> polesImpedance(const LoadPoles& poles, std::complex<double> s);

} // namespace bypass
