// The droop per ampere for a load that rises linearly from 0 to 1 A in the
// rise time t_r and stays there: the ramp-step response g(t), in closed form
// from the load impedance's partial fractions (load_poles.h).
//
// For Z(s) = L s + D + sum r_i / (s - p_i), with phi1(x) = (e^x - 1) / x and
// phi2(x) = (e^x - 1 - x) / x^2:
//   0 < t < t_r:  g(t) = (L + D t + sum r_i t^2 phi2(p_i t)) / t_r
//   t > t_r:      g(t) = g_final + sum c_i e^(p_i (t - t_r)),
//                 c_i = (r_i / p_i) phi1(p_i t_r),  g_final = D - sum r_i / p_i
// g jumps by L / t_r at 0 and by -L / t_r at t_r. An ideal step (t_r = 0)
// uses the second form from t = 0 on, with c_i = r_i / p_i.
#pragma once

#include "engine/transient/load_poles.h"

#include <complex>
#include <vector>

namespace bypass {

struct RampStep {
    double riseSeconds = 0;
    double inductanceHenries = 0;
    double directOhms = 0;
    double finalOhms = 0; // g after the response has settled
    // One per real pole and per conjugate pair (the upper pole, its residue
    // doubled: the real part of its term is the pair's), in the order of
    // their fade times, longest first.
    std::vector<std::complex<double>> poles, residues, settleCoefficients;
    // After fadeSeconds[i] the pole's term stays below 1e-17 of the response's
    // scale and is left out.
    std::vector<double> fadeSeconds;
};

RampStep rampStep(const LoadPoles& poles, double riseSeconds);

// g and dg/dt at t. At a jump (0 and t_r) `fromLeft` chooses the side; at
// t_r the left side is the rise's own formula.
struct RampStepValue {
    double value = 0; // ohms (volts per ampere)
    double slope = 0; // ohms per second
};
RampStepValue rampStepAt(const RampStep& step, double t, bool fromLeft = false);

// The bound on |g(t) - g_final| for every time from t on (t >= t_r), and on
// the integral of |dg/dt| from t on: sums of the terms' magnitudes.
double settleEnvelope(const RampStep& step, double t);
double slopeTailBound(const RampStep& step, double t);

// Whether every pole decays (the response settles).
bool settles(const RampStep& step);

} // namespace bypass
