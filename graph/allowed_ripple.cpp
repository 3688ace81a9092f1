#include "graph/allowed_ripple.h"

#include "engine/numbers/number_text.h"

#include <algorithm>

namespace bypass {

namespace {

std::string sixDigits(double value) {
    return significantNumberText(value, 6);
}

} // namespace

std::optional<AllowedRipple> allowedRipple(const DrawnCurve& curve, double stepAmps) {
    if (curve.rail) {
        const RailTarget& rail = *curve.rail;
        return AllowedRipple{rail.supplyVolts * (rail.ripplePercent / 100),
                             sixDigits(rail.supplyVolts) + " V x " + sixDigits(rail.ripplePercent) +
                                 " %"};
    }
    const std::optional<double>& target = curve.run.inputs.targetImpedanceOhms;
    if (!target || !(*target > 0)) {
        return std::nullopt;
    }
    return AllowedRipple{*target * stepAmps,
                         "target " + sixDigits(*target) + " ohm x " + sixDigits(stepAmps) + " A"};
}

std::string rippleCaption(const AllowedRipple& ripple) {
    return "allowed ripple \u00b1" + sixDigits(ripple.volts) + " V (" + ripple.source + ")";
}

std::string rippleVerdict(const StepResponse& response, const AllowedRipple& ripple) {
    // The lowest the droop goes below the nominal rail for loads between 0
    // and I is the final droop less the worst case, so a worst case within
    // the band keeps both sides in it.
    if (response.worstCaseDroopVolts <= ripple.volts) {
        return "every load within the allowed ripple";
    }
    double lowest = 0;
    for (const TimePoint& point : response.droop) {
        lowest = std::min(lowest, point.value);
    }
    if (response.peakDroopVolts <= ripple.volts && -lowest <= ripple.volts) {
        return "the step within the allowed ripple, the worst case beyond it";
    }
    return "the step beyond the allowed ripple";
}

} // namespace bypass
