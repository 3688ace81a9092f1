// The optimiser's answer in words, as the batch program prints it on
// standard error and the Optimise window shows it: the status, the objective
// and its lower bound (and the gap), the worst margin and where, the search's
// size and time.
#pragma once

#include "engine/optimiser/optimiser.h"

#include <string>

namespace bypass {

// Lines ending in a line feed.
std::string resultSummary(const OptimiseResult& result);

} // namespace bypass
