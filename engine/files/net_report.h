// What the report and the warnings say about a run's power net.
#pragma once

#include "engine/net/power_net.h"
#include "engine/sweep/frequency_plan.h"

#include <string>
#include <vector>

namespace bypass {

// The report's net section, after the bank table: the net file, each element
// with its value and where the value came from (given, or worked out from
// the bandwidth, the geometry or a bias curve), then every entry the net
// changes with the capacitance and mounting inductance the model uses. CR LF
// line ends, an empty line at the end.
std::string netReportSection(const PowerNet& net, const NetCircuit& circuit);

// What a power engineer should know before trusting the curve, one sentence
// each: the sweep reaching past the plane's first cavity resonance (the lumped
// plane stops holding there), a part whose mounting inductance exceeds its
// ESL, a bias curve read past its ends.
std::vector<std::string> netWarnings(const PowerNet& net, const NetCircuit& circuit,
                                     const CapacitorBank& bank, const SweepRange& range);

// "given", "from bandwidth_hz", "from the geometry", "from the bias curve",
// "from [mounting]" or "none".
std::string netSourceText(NetValueSource source);

} // namespace bypass
