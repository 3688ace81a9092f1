// The step response of a drawn curve's run as the Step Response window shows
// it: the engine's response (or its refusal), the rail's allowed ripple, and
// the CSV of every curve shown.
#pragma once

#include "engine/transient/step_response.h"
#include "graph/allowed_ripple.h"
#include "graph/drawn_curve.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct CurveStepResponse {
    std::string colourName;
    std::string label; // as texts name the curve: "Black (run1.txt)"
    std::optional<StepResponse> response;
    std::string error; // the engine's refusal, when there is no response
    std::optional<AllowedRipple> ripple;
};

// The step response of one drawn curve's run in its net.
CurveStepResponse curveStepResponse(const DrawnCurve& curve, const StepLoad& load);

// The droop of every curve that has a response: one alone as the batch
// program's --transient writes it (time_s, droop_v); several in one file,
// each row naming its curve (curve, time_s, droop_v). Empty when none has.
std::string stepResponsesCsv(const std::vector<CurveStepResponse>& responses);

} // namespace bypass
