// The reverse-pulse bound and the load that reaches it (step_response.h
// says what it covers).
#pragma once

#include "engine/transient/ramp_step.h"
#include "engine/transient/response_samples.h"
#include "engine/transient/step_response.h"

#include <vector>

namespace bypass {

struct WorstLoad {
    double droopVolts = 0;
    std::vector<TimePoint> load; // amperes from 0 to the observation time
};

// From the samples of the rise and the settling (with their turns), up to
// `horizon`: the sum of every rise of g between them, the jump at 0 and the
// bound on what the slope can add after the horizon, times `amps`. The load
// switches on (through edges of t_r) where g rises, backwards from the
// horizon, where its droop reaches the bound but for that last part.
WorstLoad worstLoad(const RampStep& step, const std::vector<ResponseSample>& rise,
                    const std::vector<ResponseSample>& settle, double horizon, double amps);

} // namespace bypass
