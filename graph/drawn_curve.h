// A curve drawn on the graph this session: the record of the run that drew
// it, so that values can be read off it, it can be exported and explained
// exactly long after its run has ended, and what is the graph's own (its
// colour in the legend). The graph itself keeps only pixels.
#pragma once

#include "engine/analysis/rail_target.h"
#include "engine/net/power_net.h"
#include "engine/run/completed_run.h"

#include <string>

namespace bypass {

struct DrawnCurve {
    CompletedRun run;
    std::string colourName; // the legend's colour name without its parentheses: "Black", "Red"
    // The power net the run swept, applied to its bank; none: the bank alone.
    // Every |Z| of the curve is then the net's.
    std::optional<NetCircuit> net;
    std::vector<std::string> netWarnings; // as the run gave them
    // The rail the run's target was worked out from ("Target from rail..."),
    // when it was: the allowed ripple the Step Response window shows.
    std::optional<RailTarget> rail;
};

// The completed run drawn as curve number curveNumber, in the colour the
// legend gives that curve.
DrawnCurve drawnCurve(CompletedRun run, int curveNumber);

// The report file's name without its folders: "run1.txt" for "/home/a/run1.txt".
std::string reportFileLeaf(const DrawnCurve& curve);

// How texts name a curve: its colour and its report file, "Black (run1.txt)".
std::string curveLabel(const DrawnCurve& curve);

} // namespace bypass
