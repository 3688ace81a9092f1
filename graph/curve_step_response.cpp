/*
 * Runs the engine's step response on a drawn curve's circuit and turns the outcomes that have a
 * response into one CSV text.
 */
#include "graph/curve_step_response.h"

#include "engine/transient/transient_csv.h"

namespace bypass {

CurveStepResponse curveStepResponse(const DrawnCurve& curve, const StepLoad& load) {
    CurveStepResponse shown;
    shown.colourName = curve.colourName;
    shown.label = curveLabel(curve);
    // drawnCurve leaves net unset when the run has no power net, so applyNet then works from the
    // run's empty net.
    const NetCircuit circuit =
        curve.net ? *curve.net : applyNet(curve.run.net, curve.run.bank, curve.run.valueCount);
    StepResponseResult result = stepResponse(circuit, load);
    shown.response = std::move(result.response);
    shown.error = result.error;
    shown.ripple = allowedRipple(curve, load.amps);
    return shown;
}

std::string stepResponsesCsv(const std::vector<CurveStepResponse>& responses) {
    std::vector<NamedTimePoints> named;
    for (const CurveStepResponse& shown : responses) {
        if (shown.response) {
            named.push_back({shown.label, shown.response->droop});
        }
    }
    if (named.empty()) {
        return {};
    }
    // Counts responses, not curves passed in: three curves with two refused still give the format
    // without a curve column.
    if (named.size() == 1) {
        return timePointsCsv(droopCsvHeader, named.front().points);
    }
    return namedTimePointsCsv(curvesDroopCsvHeader, named);
}

} // namespace bypass
