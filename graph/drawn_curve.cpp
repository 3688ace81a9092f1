/*
 * Builds the record kept for a drawn curve and derives its display names from the legend style and
 * report file name.
 */
#include "graph/drawn_curve.h"

#include "graph/graph_drawing.h"

#include <utility>

namespace bypass {

DrawnCurve drawnCurve(CompletedRun run, int curveNumber) {
    DrawnCurve curve;
    curve.run = std::move(run);
    std::string name = curveStyle(curveNumber).legendText; // "(Black)"
    // "(Black)" has 7 characters, so 5 are kept from index 1; a name without both parentheses
    // stays whole.
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')') {
        name = name.substr(1, name.size() - 2);
    }
    curve.colourName = name;
    if (!curve.run.net.empty()) {
        curve.net = applyNet(curve.run.net, curve.run.bank, curve.run.valueCount);
    }
    return curve;
}

std::string reportFileLeaf(const DrawnCurve& curve) {
    const std::string& name = curve.run.inputs.reportFileName;
    // Names typed on Windows may use either separator.
    const size_t slash = name.find_last_of("/\\");
    // A name ending in a separator gives an empty leaf, and curveLabel then shows the colour
    // alone.
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string curveLabel(const DrawnCurve& curve) {
    const std::string leaf = reportFileLeaf(curve);
    return leaf.empty() ? curve.colourName : curve.colourName + " (" + leaf + ")";
}

} // namespace bypass
