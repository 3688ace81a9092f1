// A curve drawn on the graph this session, kept with what drew it, so that
// values can be read off it, it can be exported and explained exactly, long
// after its run has ended. The graph itself keeps only pixels.
#pragma once

#include "engine/analysis/target_compliance.h"
#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/results/run_json.h"
#include "engine/sweep/sweep.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct DrawnCurve {
    RunInputs inputs;      // what the run was asked to do (report and list file names among them)
    CapacitorBank bank;    // the bank as swept
    double valueCount = 0; // values 1 .. valueCount of the bank
    SweepRange range;      // as swept, with the step the sweep used
    std::vector<TurningPoint> turningPoints; // as the sweep reported them, in increasing frequency
    std::string colourName; // the legend's colour name without its parentheses: "Black", "Red"
    std::optional<ComplianceResult> compliance; // when the run had a target
    // The power net the run swept (the bank applied to it); none: the bank
    // alone. Every |Z| of the curve is then the net's.
    std::optional<NetCircuit> net;
    std::vector<std::string> netWarnings; // as the run gave them
};

// The record of a completed run drawn as curve number curveNumber: its range
// is the inputs' exponents with the step the sweep used, its colour the one
// the legend gives that curve.
DrawnCurve drawnCurve(const RunInputs& inputs, const CapacitorBank& bank, double valueCount,
                      std::vector<TurningPoint> turningPoints, int curveNumber,
                      std::optional<ComplianceResult> compliance = std::nullopt);

// The report file's name without its folders: "run1.txt" for "/home/a/run1.txt".
std::string reportFileLeaf(const DrawnCurve& curve);

// How texts name a curve: its colour and its report file, "Black (run1.txt)".
std::string curveLabel(const DrawnCurve& curve);

} // namespace bypass
