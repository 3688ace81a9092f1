// The ramp-step response at the sample times, with every turn of it (a zero
// of its slope between two samples) found and put among them.
#pragma once

#include "engine/transient/ramp_step.h"
#include "engine/transient/step_response.h"

#include <vector>

namespace bypass {

struct ResponseSample {
    double t = 0;
    double value = 0; // ohms
    double slope = 0; // ohms per second
};

// The rise's samples take t_r from the left (before the jump) and 0 from the
// right; the settling's take t_r from the right.
std::vector<ResponseSample> sampleResponse(const RampStep& step, const std::vector<double>& times,
                                           bool rise);

// The samples with the zeros of the slope between them inserted in order.
std::vector<ResponseSample> withExtremes(const RampStep& step,
                                         const std::vector<ResponseSample>& samples, bool rise);

// The droop (volts) from 0 to `span` for `amps`: 0 before the load, the
// jumps at 0 and t_r as two points at one time, and the point at the span.
std::vector<TimePoint> drawnDroop(const RampStep& step, const std::vector<ResponseSample>& rise,
                                  const std::vector<ResponseSample>& settle, double span,
                                  double amps);

} // namespace bypass
