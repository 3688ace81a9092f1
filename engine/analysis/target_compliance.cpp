/*
 * Checks a stream of impedance points against a target and words the outcome. Each point passes
 * through a two-state machine, inside or outside a band above the target, that keeps only the band
 * being built and the finished ones. The outlet feeds it from a sweep, with the range taken from
 * the sweep's exponents. Separate functions read the target from text and turn the result into
 * lines for the user.
 */
#include "engine/analysis/target_compliance.h"

#include "engine/numbers/number_text.h"
#include "engine/sweep/sweep_frequency.h"

#include <charconv>
#include <cmath>

namespace bypass {

TargetCompliance::TargetCompliance(double targetOhms, double fromHz, double toHz) {
    result_.targetOhms = targetOhms;
    result_.fromHz = fromHz;
    result_.toHz = toHz;
}

void TargetCompliance::add(double frequencyHz, double magnitudeOhms) {
    // Both ends belong to the range, and the negated form also drops a NaN frequency. A dropped
    // point is not counted and does not close an open band.
    if (!(frequencyHz >= result_.fromHz && frequencyHz <= result_.toHz)) {
        return;
    }
    ++result_.pointsChecked;
    // A point exactly on the target meets it, and closes a band that is open.
    const bool exceeds = magnitudeOhms > result_.targetOhms;
    if (exceeds && !inBand_) {
        inBand_ = true;
        // The point that opens a band is its start, its end and its worst point at once; the
        // margin stays 0 until the band is closed.
        band_ = ComplianceBand{frequencyHz, frequencyHz, frequencyHz, magnitudeOhms, 0};
    } else if (exceeds) {
        band_.toHz = frequencyHz;
        // Strictly greater, so of several equal peaks the first keeps its frequency.
        if (magnitudeOhms > band_.worstMagnitudeOhms) {
            band_.worstFrequencyHz = frequencyHz;
            band_.worstMagnitudeOhms = magnitudeOhms;
        }
    } else if (inBand_) {
        inBand_ = false;
        // Worked out once the worst point is final: 3.16228 ohm against 0.1 ohm is a ratio of
        // 31.6228, or 30.00 dB.
        band_.worstMarginDb = 20 * std::log10(band_.worstMagnitudeOhms / result_.targetOhms);
        result_.bands.push_back(band_);
    }
}

// Closes an open band in a copy only, so it can be called midway and more points can still extend
// that band afterwards.
ComplianceResult TargetCompliance::result() const {
    ComplianceResult result = result_;
    if (inBand_) {
        ComplianceBand open = band_;
        open.worstMarginDb = 20 * std::log10(open.worstMagnitudeOhms / result.targetOhms);
        result.bands.push_back(open);
    }
    return result;
}

// Every point the sweep evaluates lies in its range, up to 10^endExponent Hz.
TargetComplianceOutlet::TargetComplianceOutlet(double targetOhms, const SweepRange& range)
    : compliance_(targetOhms, exactPowerOfTen(range.startExponent),
                  exactPowerOfTen(range.endExponent)) {}

void TargetComplianceOutlet::curvePoint(double frequencyHz, double magnitudeOhms) {
    compliance_.add(frequencyHz, magnitudeOhms);
}

// Both arrays must hold at least count values; a count of 0 or less adds nothing.
void TargetComplianceOutlet::curvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                                         int count) {
    for (int i = 0; i < count; ++i) {
        curvePoint(frequenciesHz[i], magnitudesOhms[i]);
    }
}

TargetImpedance parseTargetImpedance(std::string_view text) {
    const PlainNumber number = parsePlainNumber(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    const std::string limit = shortestNumberText(maximumTargetImpedanceOhms);
    switch (number.status) {
    case PlainNumberStatus::Missing:
        return {0, "The target impedance is missing"};
    case PlainNumberStatus::NotANumber:
        return {0, "The target impedance " + quoted + " is not a number"};
    case PlainNumberStatus::OutOfRange:
        return {0, "The target impedance " + quoted + " is out of range (above 0, at most " +
                       limit + " ohm)"};
    case PlainNumberStatus::Number:
        break;
    }
    // Negative zero compares equal to 0 and gets this message too, not the one for numbers below
    // 0.
    if (number.value == 0) {
        return {0, "The target impedance must be above 0 ohm, not 0"};
    }
    if (number.value < 0) {
        return {0, "The target impedance must be above 0 ohm, not " +
                       shortestNumberText(number.value)};
    }
    // The limit itself, 10^6 ohm, is accepted.
    if (number.value > maximumTargetImpedanceOhms) {
        return {0, "The target impedance must be at most " + limit + " ohm, not " +
                       shortestNumberText(number.value)};
    }
    return {number.value, ""};
}

namespace {

std::string megahertzText(double hertz) {
    return significantNumberText(hertz / 1e6, 6);
}

std::string ohmsText(double ohms) {
    return significantNumberText(ohms, 6) + " ohm";
}

// to_chars writes the minus sign itself but no plus, and no terminator, hence the explicit end.
// The logarithm of a finite ratio of doubles stays within some thousands of decibels, so 64
// characters are ample.
std::string decibelText(double decibels) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, decibels, std::chars_format::fixed, 2);
    return (decibels >= 0 ? "+" : "") + std::string(buffer, result.ptr) + " dB";
}

} // namespace

std::string complianceText(const ComplianceResult& result) {
    const std::string target = "the target of " + ohmsText(result.targetOhms);
    // Must come before the test for no bands: with no points checked there are no bands either,
    // and the text would claim the target is met.
    if (result.pointsChecked == 0) {
        return "No impedance was computed to check against " + target + "\n";
    }
    if (result.bands.empty()) {
        return "Meets " + target + " from " + megahertzText(result.fromHz) + " to " +
               megahertzText(result.toHz) + " MHz\n";
    }
    std::string text;
    for (const ComplianceBand& band : result.bands) {
        text += "Exceeds " + target + " from " + megahertzText(band.fromHz) + " to " +
                megahertzText(band.toHz) + " MHz, worst " + ohmsText(band.worstMagnitudeOhms) +
                " (" + decibelText(band.worstMarginDb) + ") at " +
                megahertzText(band.worstFrequencyHz) + " MHz\n";
    }
    return text;
}

} // namespace bypass
