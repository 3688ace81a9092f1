// The rail's droop for a load step, and the worst droop any load between 0
// and the step's current can cause.
//
// The load current rises linearly from 0 to I in t_r. The droop (positive
// when the rail falls) is I g(t) with g the ramp-step response (ramp_step.h),
// exact from the net's poles and residues. The span runs until the droop
// stays within 0.1 % of its final value I (R_vrm + R_spread) (0.1 % of the
// peak when that is 0), or as long as asked.
//
// The worst case is the reverse-pulse bound: for every load of the form
//   i(t) = I / t_r x integral from t - t_r to t of m(u) du,
// m any waveform between 0 and 1 (a switch between 0 and I, seen through
// edges of t_r: every sequence of full transitions between 0 and I with
// rise and fall times of t_r, overlapping or interrupted ones among them),
// the droop at any time stays at most
//   I x integral from 0 to infinity of max(0, dg/dt) dt
// (the jump of L I / t_r at 0 included). The worst load (m = 1 where g
// rises, seen backwards from the observation time) reaches it.
#pragma once

#include "engine/net/power_net.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

inline constexpr double defaultRiseSeconds = 1e-9;

struct StepLoad {
    double amps = 0;
    double riseSeconds = defaultRiseSeconds;
    std::optional<double> spanSeconds; // until it settles when not given
};

struct TimePoint {
    double timeSeconds = 0;
    double value = 0;
};

struct StepResponse {
    StepLoad load;
    // The supremum of the droop (at a jump, the larger side): over the span
    // when one was asked for, else over all time. A droop that rises to its
    // final value without overshoot has that as its peak, at the span's end.
    double peakDroopVolts = 0;
    double peakTimeSeconds = 0;
    double finalDroopVolts = 0; // I (R_vrm + R_spread)
    double spanSeconds = 0;
    // The droop from 0 to the span, enough points to draw it, every local
    // extreme among them; a jump as two points at one time.
    std::vector<TimePoint> droop;
    double worstCaseDroopVolts = 0;
    // The load that reaches the worst case (amperes), piecewise linear
    // between its points, and the time its droop reaches it.
    std::vector<TimePoint> worstLoad;
    double worstTimeSeconds = 0;
    // Whether the plane's loss tangent was left out.
    bool planeLossIgnored = false;
};

struct StepResponseResult {
    std::optional<StepResponse> response;
    std::string error; // the refusal, when there is no response
};

inline constexpr const char* noVrmRefusal =
    "a step response needs a VRM in the net: the capacitors alone cannot hold a DC load";

// Refuses a net without a VRM, a current that is not above 0 and finite, a
// negative rise time, a span that is not above 0, an ideal step where the
// impedance grows without bound, and a net that does not settle without a
// span.
StepResponseResult stepResponse(const NetCircuit& circuit, const StepLoad& load);

// The note for standard error when the plane's loss tangent is left out.
inline constexpr const char* planeLossNote =
    "note: the step response takes the plane's capacitance without its loss tangent "
    "(a conductance that grows with frequency has no exact response in time)";

} // namespace bypass
