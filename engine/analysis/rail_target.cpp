/*
 * Works out a rail's target impedance from voltage, ripple and current step, and words the result
 * or the refusal. Typed texts are parsed first and then handed to the numeric entry point, so both
 * ways in share one range check and one formula. The table of names, units and maxima feeds the
 * checks and their messages alike, which keeps them in agreement.
 */
#include "engine/analysis/rail_target.h"

#include "engine/numbers/number_text.h"

#include <utility>
#include <vector>

namespace bypass {

namespace {

struct RailValue {
    const char* name; // as a message names it
    const char* unit;
    double maximum;
};

const RailValue supplyValue{"supply voltage", "V", maximumRailVolts};
const RailValue rippleValue{"allowed ripple", "%", maximumRipplePercent};
const RailValue stepValue{"transient current step", "A", maximumStepAmps};

std::string valueRange(const RailValue& value) {
    return "above 0 " + std::string(value.unit) + ", at most " + shortestNumberText(value.maximum) +
           " " + value.unit;
}

// Empty when the value is in range.
std::string checkValue(const RailValue& value, double number) {
    const std::string name = std::string("The ") + value.name;
    // Written as a negation so that NaN, which fails every comparison, is refused here too.
    if (!(number > 0)) {
        // Negative zero compares equal to 0 and is replaced by plain 0, so the message doesn't
        // show "-0".
        return name + " must be above 0 " + value.unit + ", not " +
               shortestNumberText(number == 0 ? 0.0 : number);
    }
    if (number > value.maximum) {
        return name + " must be at most " + shortestNumberText(value.maximum) + " " + value.unit +
               ", not " + shortestNumberText(number);
    }
    return "";
}

// Empty when the text is a number; the number goes to `number`.
std::string readValue(const RailValue& value, std::string_view text, double& number) {
    const PlainNumber plain = parsePlainNumber(text);
    const std::string name = std::string("The ") + value.name;
    switch (plain.status) {
    case PlainNumberStatus::Missing:
        return name + " is missing";
    case PlainNumberStatus::NotANumber:
        return name + " \"" + std::string(text) + "\" is not a number";
    case PlainNumberStatus::OutOfRange:
        // Out of range here is the parser's verdict on the text; a number that parses but exceeds
        // the maximum is caught later by checkValue.
        return name + " \"" + std::string(text) + "\" is out of range (" + valueRange(value) + ")";
    case PlainNumberStatus::Number:
        break;
    }
    number = plain.value;
    return "";
}

} // namespace

RailTargetResult targetFromRail(double supplyVolts, double ripplePercent, double stepAmps) {
    RailTargetResult result;
    // The order of this table decides which value is named when several are wrong: voltage, then
    // ripple, then current.
    const std::pair<const RailValue*, double> values[] = {
        {&supplyValue, supplyVolts}, {&rippleValue, ripplePercent}, {&stepValue, stepAmps}};
    for (const auto& [value, number] : values) {
        result.error = checkValue(*value, number);
        if (!result.error.empty()) {
            return result;
        }
    }
    // Reached only with all three values above 0, so the division is defined. For example 3.3 V, 5
    // % and 2 A give 3.3 x 0.05 / 2 = 0.0825 ohm.
    result.target = {supplyVolts, ripplePercent, stepAmps,
                     supplyVolts * (ripplePercent / 100) / stepAmps};
    return result;
}

RailTargetResult targetFromRailTexts(std::string_view supplyVolts, std::string_view ripplePercent,
                                     std::string_view stepAmps) {
    const std::pair<const RailValue*, std::string_view> texts[] = {
        {&supplyValue, supplyVolts}, {&rippleValue, ripplePercent}, {&stepValue, stepAmps}};
    double numbers[3] = {0, 0, 0};
    // Every text is parsed before any range is checked, so an unreadable current step is reported
    // ahead of a voltage that is too high.
    for (int i = 0; i < 3; ++i) {
        RailTargetResult refused;
        refused.error = readValue(*texts[i].first, texts[i].second, numbers[i]);
        if (!refused.error.empty()) {
            return refused;
        }
    }
    return targetFromRail(numbers[0], numbers[1], numbers[2]);
}

std::string railTargetFormula(const RailTarget& target) {
    return "Z = V x ripple / I = " + significantNumberText(target.supplyVolts, 6) + " V x " +
           significantNumberText(target.ripplePercent, 6) + " % / " +
           significantNumberText(target.stepAmps, 6) +
           " A = " + significantNumberText(target.impedanceOhms, 6) + " ohm";
}

std::string railTargetFieldText(const RailTarget& target) {
    std::string text = significantNumberText(target.impedanceOhms, 6);
    // Only the exponent letter can be an "e" in a finite number's text, so nothing else changes.
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

} // namespace bypass
