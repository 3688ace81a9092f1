// The allowed ripple of a drawn curve's rail, the band the Step Response
// window draws about the nominal rail: the rail's own (supply voltage times
// allowed ripple, from "Target from rail...") when the run's target came
// from it; otherwise the ripple the run's target impedance stands for at the
// window's load step (target times the step's current). A run without a
// target has none.
#pragma once

#include "engine/transient/step_response.h"
#include "graph/drawn_curve.h"

#include <optional>
#include <string>

namespace bypass {

struct AllowedRipple {
    double volts = 0;   // the rail may move this far either way from nominal
    std::string source; // "1.8 V x 3 %", or "target 0.0108 ohm x 5 A"
};

std::optional<AllowedRipple> allowedRipple(const DrawnCurve& curve, double stepAmps);

// "allowed ripple ±0.054 V (1.8 V x 3 %)"
std::string rippleCaption(const AllowedRipple& ripple);

// Whether the rail stays in the band: for every load between 0 and the
// step's current (the worst case within it; the rail's rise on release is
// bounded by it too), for the step alone, or not even for the step.
std::string rippleVerdict(const StepResponse& response, const AllowedRipple& ripple);

} // namespace bypass
