/*
 * Checks a run's settings one after another and returns at the first failure, so the SettingsCheck
 * in a refusal also tells the run that the earlier checks passed. The mode's own fields come
 * first, then the report name, a ticked target and the frequencies. Both runs use this to decide
 * how far to go before refusing, so reordering the checks changes what a refused run leaves
 * behind. sweptRange separately derives the range that is really swept.
 */
#include "engine/run/run_settings.h"

#include "engine/bank/capacitor_bank.h"
#include "engine/files/output_file.h"
#include "engine/numbers/leading_number.h"

#include <cmath>
#include <limits>

namespace bypass {

namespace {

// The captions of the fields, as the messages name them.
constexpr const char* resistanceLabel = "Value for R (Ohms)";
constexpr const char* valueCountLabel = "Number of Capacitor Values";
constexpr const char* capsPerValueLabel = "Number of Caps of Each Value";
constexpr const char* totalLabel = "Total Capacitance (uF)";
constexpr const char* targetLabel = "target impedance line at (Ohms)";

// A number the calculation cannot take; the message names its field.
std::optional<std::string> unusable(double value, const char* label) {
    // NaN must be caught by name: it compares false with everything, so tests such as "== 0" or "<
    // 2" would let it through.
    if (std::isnan(value)) {
        return std::string("The number in \"") + label + "\" is not a number";
    }
    // An overflowing typed number arrives from readFieldNumber as infinity and is refused here.
    if (std::isinf(value)) {
        return std::string("The number in \"") + label + "\" is too large";
    }
    return std::nullopt;
}

std::optional<SettingsRefusal> refuse(SettingsCheck check, std::string message) {
    return SettingsRefusal{check, std::move(message)};
}

std::optional<SettingsRefusal> checkInternal(const RunSettings& settings) {
    if (auto problem = unusable(settings.resistanceOhms, resistanceLabel)) {
        return refuse(SettingsCheck::Resistance, *problem);
    }
    if (settings.resistanceOhms == 0) {
        return refuse(SettingsCheck::Resistance, "Must enter a nonzero value for R");
    }
    if (auto problem = unusable(settings.requestedValueCount, valueCountLabel)) {
        return refuse(SettingsCheck::ValueCount, *problem);
    }
    if (settings.requestedValueCount < 2) {
        return refuse(SettingsCheck::ValueCount, "Number of values must be 2 or more");
    }
    if (settings.requestedValueCount > bankSlots) {
        return refuse(SettingsCheck::ValueCount, "Number of values must be 500 or less");
    }
    if (auto problem = unusable(settings.capsPerValue, capsPerValueLabel)) {
        return refuse(SettingsCheck::CapsPerValue, *problem);
    }
    if (settings.capsPerValue < 1) {
        return refuse(SettingsCheck::CapsPerValue, "Number of caps/value must be 1 or more");
    }
    // The total only has to be finite; zero and negative totals pass.
    if (auto problem = unusable(settings.totalCapacitanceMicrofarads, totalLabel)) {
        return refuse(SettingsCheck::TotalCapacitance, *problem);
    }
    return std::nullopt;
}

std::optional<SettingsRefusal> checkListFile(const RunSettings& settings) {
    if (isBlankName(settings.inputFileName)) {
        return refuse(SettingsCheck::InputFileName, "Must enter an input filename");
    }
    return std::nullopt;
}

} // namespace

SweepRange sweptRange(const RunSettings& settings) {
    double stepFraction = settings.stepFraction;
    // With R at 0.00005 ohm, a step of 0.0001 becomes 0.00001. A list-file run keeps its step
    // whatever resistanceOhms holds.
    if (settings.mode == RunMode::InternalBank && settings.resistanceOhms < 0.0001) {
        stepFraction = stepFraction * 0.1; // a finer step for very low resistance
    }
    return {settings.startExponent, settings.endExponent, stepFraction};
}

double readFieldNumber(std::string_view text) {
    const LeadingNumber number = readLeadingNumber(text);
    // Infinity carries the overflow on to unusable, which can then name the field.
    return number.overflow ? std::numeric_limits<double>::infinity() : number.value;
}

std::optional<SettingsRefusal> checkRunSettings(const RunSettings& settings) {
    const bool internal = settings.mode == RunMode::InternalBank;
    // The refusal is declared in the condition, so an empty result falls through to the checks
    // shared by both modes.
    if (auto refusal = internal ? checkInternal(settings) : checkListFile(settings)) {
        return refusal;
    }
    if (isBlankName(settings.outputFileName)) {
        return refuse(SettingsCheck::OutputFileName, "Must enter an output filename");
    }
    // An unticked target is not looked at, so even infinity in that field does not stop the run.
    if (!internal && settings.targetLineTicked) {
        if (auto problem = unusable(settings.targetImpedanceOhms, targetLabel)) {
            return refuse(SettingsCheck::TargetImpedance, *problem);
        }
    }
    // Equal exponents are refused too. This comes before the range test, so start 12 with end 11
    // is reported as EndFrequency, not FrequencyRange.
    if (settings.endExponent <= settings.startExponent) {
        return refuse(SettingsCheck::EndFrequency,
                      "End frequency must be greater than start frequency");
    }
    // The window and the batch program offer nothing else; a record built in
    // code is held to what the sweep can do.
    if (settings.startExponent < 0 || settings.endExponent > 10) {
        return refuse(SettingsCheck::FrequencyRange,
                      "The frequencies must lie between 10^0 and 10^10 Hz");
    }
    // The finest step the window offers; a finer one would take days.
    if (!(settings.stepFraction >= 0.00001) || !(settings.stepFraction <= 1)) {
        // The negated comparisons bring a NaN step here as well. The limit applies to the step as
        // set: 0.00001 passes, though sweptRange may then make it 0.000001.
        return refuse(SettingsCheck::FrequencyRange,
                      "The frequency step must be from .001 % to 100 %");
    }
    return std::nullopt;
}

} // namespace bypass
