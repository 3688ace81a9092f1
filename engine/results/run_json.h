// A completed run as one JSON document for scripts: its inputs, bank, turning
// points, compliance with the target and anti-resonance analysis. The layout
// is described in docs/json-schema.md.
#pragma once

#include "engine/analysis/anti_resonance.h"
#include "engine/analysis/target_compliance.h"
#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/run/run_settings.h"
#include "engine/sweep/sweep.h"
#include "engine/transient/step_response.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

inline constexpr int runJsonFormatVersion = 1;

// What the run was asked to do, as its caller knows it.
struct RunInputs {
    std::string programVersion;
    RunMode mode = RunMode::InternalBank;
    // Internal bank: the three numbers.
    double requestedValueCount = 0;
    double capsPerValue = 0;
    double resistanceOhms = 0;
    // List-file run: the capacitor list file.
    std::string listFileName;
    std::string reportFileName;
    int startExponent = 6;
    int endExponent = 9;
    double selectedStepFraction = 0.0001; // as chosen
    double sweepStepFraction = 0.0001;    // as swept (the internal run refines it for tiny R)
    std::string comments;
    std::optional<double> targetImpedanceOhms;
};

struct RunJson {
    std::string text;  // the document, ending with a line end
    std::string error; // empty on success
};

// The inputs of a run started with these settings, as the JSON document and
// the Touchstone header give them. The comments are the run's, with a list
// file's comment lines added.
RunInputs runInputsOf(const RunSettings& settings, std::string programVersion, std::string comments,
                      std::optional<double> targetOhms);

// The document for a run over values 1 .. valueCount of the bank whose sweep
// reported `turns`. Compliance and analysis are null when not given; so is
// the net, unless the run had one (its file's net and the circuit applied).
// A step response asked for adds the "transient" object.
RunJson runJson(const RunInputs& inputs, const CapacitorBank& bank, double valueCount,
                const std::vector<TurningPoint>& turns,
                const std::optional<ComplianceResult>& compliance,
                const std::optional<AntiResonanceAnalysis>& analysis, const PowerNet* net = nullptr,
                const NetCircuit* circuit = nullptr, const StepResponse* transient = nullptr);

// A JSON string literal: quotes, backslashes and control characters escaped,
// bytes that are not UTF-8 replaced by U+FFFD, so the document stays valid.
std::string jsonString(std::string_view text);

// The shortest number that reads back as the same double, "." as the point;
// null for infinities and NaN, which JSON cannot hold.
std::string jsonNumber(double value);

} // namespace bypass
