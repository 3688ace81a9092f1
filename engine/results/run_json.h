// A completed run as one JSON document for scripts: its inputs, bank, turning
// points, compliance with the target and anti-resonance analysis. The layout
// is described in docs/json-schema.md.
#pragma once

#include "engine/analysis/anti_resonance.h"
#include "engine/net/power_net.h"
#include "engine/results/json_writer.h"
#include "engine/run/completed_run.h"
#include "engine/tolerance/monte_carlo.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

inline constexpr int runJsonFormatVersion = 1;

struct RunJson {
    std::string text;  // the document, ending with a line end
    std::string error; // empty on success
};

// The document for a completed run. Its compliance and the analysis are null
// when not given; so is the net, unless the run had one (the record's net and
// its circuit as applied).
// A run with a step response adds the "transient" object, a Monte Carlo
// the "tolerance" object.
RunJson runJson(const CompletedRun& run, const std::optional<AntiResonanceAnalysis>& analysis,
                const NetCircuit* circuit = nullptr, const MonteCarloResult* tolerance = nullptr);

} // namespace bypass
