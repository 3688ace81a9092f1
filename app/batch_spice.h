// bypasscalc-batch --spice: the completed run's circuit as an ngspice deck.
#pragma once

#include "app/batch_results.h"

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

// Writes the deck of the run's circuit (its bank, and its net when it had
// one) over the run's band at the request's points per decade, through a
// temporary file that replaces the target only when complete. Adds a message
// to errors when it cannot be written.
void writeSpiceDeckFile(const ResultRequest& request, const CompletedRun& run,
                        std::string_view dateText, std::vector<std::string>& errors);

} // namespace bypass
