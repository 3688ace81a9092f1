#include "graph/drawn_curve.h"

#include "graph/graph_drawing.h"

#include <utility>

namespace bypass {

DrawnCurve drawnCurve(const RunInputs& inputs, const CapacitorBank& bank, double valueCount,
                      std::vector<TurningPoint> turningPoints, int curveNumber,
                      std::optional<ComplianceResult> compliance) {
    DrawnCurve curve;
    curve.inputs = inputs;
    curve.bank = bank;
    curve.valueCount = valueCount;
    curve.range = {inputs.startExponent, inputs.endExponent, inputs.sweepStepFraction};
    curve.turningPoints = std::move(turningPoints);
    std::string name = curveStyle(curveNumber).legendText; // "(Black)"
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')') {
        name = name.substr(1, name.size() - 2);
    }
    curve.colourName = name;
    curve.compliance = std::move(compliance);
    return curve;
}

std::string reportFileLeaf(const DrawnCurve& curve) {
    const std::string& name = curve.inputs.reportFileName;
    // Names typed on Windows may use either separator.
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string curveLabel(const DrawnCurve& curve) {
    const std::string leaf = reportFileLeaf(curve);
    return leaf.empty() ? curve.colourName : curve.colourName + " (" + leaf + ")";
}

} // namespace bypass
