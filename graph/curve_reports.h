// Texts about the curves drawn this session, for the graph data window: how
// each curve stands against its run's target impedance, and the analysis of
// its anti-resonance peaks.
#pragma once

#include "graph/drawn_curve.h"

#include <string>
#include <vector>

namespace bypass {

// For each curve whose run had a target, in drawing order, every line of its
// compliance text (complianceText) after the curve's label:
// "Black (run1.txt): Meets the target of 0.1 ohm from 1 to 1000 MHz\n", then
// each warning of its power net: "Black (run1.txt): Warning: ...\n". Empty
// when no curve had a target or a net warning.
std::string complianceSummary(const std::vector<DrawnCurve>& curves);

// For each curve, in drawing order and separated by a blank line: its label,
// its power net's warnings, its compliance text when its run had a target, and the anti-resonance
// analysis of its run (antiResonanceText, the text the batch program writes).
std::string curvesAnalysisText(const std::vector<DrawnCurve>& curves);

} // namespace bypass
