// Where the ramp-step response is sampled: finely enough that every rise and
// fall of its faster terms shows between two samples (a sixteenth of each
// pole's period, a quarter of its decay time, for as long as its term
// matters), on a log scale from the start and evenly over the span. The
// number of samples grows with the number of poles, not with the span.
#pragma once

#include "engine/transient/ramp_step.h"

#include <vector>

namespace bypass {

// Times from 0 to t_r (the rise), rising; empty for an ideal step.
std::vector<double> riseSampleTimes(const RampStep& step);

// Times from t_r to `to`, rising, `span` among them: log-spaced (50 a factor
// of e) up to span / 4000 apart, and never further apart than that.
std::vector<double> settleSampleTimes(const RampStep& step, double span, double to);

} // namespace bypass
