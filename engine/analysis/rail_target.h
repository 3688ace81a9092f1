// The classic target impedance of a supply rail: the supply voltage times the
// allowed ripple, divided by the load's transient current step.
#pragma once

#include <string>
#include <string_view>

namespace bypass {

inline constexpr double maximumRailVolts = 1000;
inline constexpr double maximumRipplePercent = 100;
inline constexpr double maximumStepAmps = 10000;

struct RailTarget {
    double supplyVolts = 0;
    double ripplePercent = 0;
    double stepAmps = 0;
    double impedanceOhms = 0; // V x (ripple / 100) / I
};

struct RailTargetResult {
    RailTarget target;
    std::string error; // empty when target is usable
};

// Z = V x (ripple% / 100) / I, for a voltage above 0 V and at most 1000 V, a
// ripple above 0 % and at most 100 %, and a current step above 0 A and at
// most 10000 A. The first value that is out of range is refused, with a
// message naming it.
RailTargetResult targetFromRail(double supplyVolts, double ripplePercent, double stepAmps);

// The same from the three values as typed (the dialog's fields): each must
// be one whole number, "." as the decimal point.
RailTargetResult targetFromRailTexts(std::string_view supplyVolts, std::string_view ripplePercent,
                                     std::string_view stepAmps);

// "Z = V x ripple / I = 1.8 V x 3 % / 5 A = 0.0108 ohm", the values with at
// most 6 significant digits.
std::string railTargetFormula(const RailTarget& target);

// The impedance as the target field shows it: 6 significant digits, an
// exponent written with E, read back by the field's number rule.
std::string railTargetFieldText(const RailTarget& target);

} // namespace bypass
