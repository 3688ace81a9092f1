/*
 * Turns doubles into decimal text in two layouts, a general form and one led by a pattern. Both
 * deal with NaN and the infinities first, then take the magnitude through toDecimal15, so all
 * later rounding and placing of the point is done on decimal characters and not on binary
 * fractions. The sign is taken from the original value and put in front separately. The functions
 * keep no state between calls.
 */
#include "engine/numbers/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace bypass {

namespace {

// A finite non-zero magnitude as 15 significant decimal digits: digits[0] is the
// leading digit and it stands at decimal place `exponent`.
struct Decimal15 {
    std::string digits; // exactly 15 characters
    int exponent = 0;
};

// The magnitude must be finite and not negative: a minus sign would be copied into digits, and the
// text for infinity has no 'e' to split at. Precision 14 counts the digits after the point, which
// with the leading one makes 15.
Decimal15 toDecimal15(double magnitude) {
    char buffer[64];
    // to_chars is exact, correctly rounded and independent of the locale.
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific, 14);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    // text is "d.ddddddddddddddde[+-]xx"
    Decimal15 decimal;
    decimal.digits.reserve(15);
    size_t ePos = text.find('e');
    for (size_t i = 0; i < ePos; ++i) {
        if (text[i] != '.') {
            decimal.digits += text[i];
        }
    }
    // from_chars refuses a plus sign, so "e+03" is entered after the '+', while "e-05" is entered
    // at the '-' to keep the exponent negative.
    std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(),
                    decimal.exponent);
    return decimal;
}

std::string stripTrailingZeros(std::string digits) {
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    return digits;
}

// NaN is tested first because it compares false with 0 and would otherwise come out as "Infinity".
std::string nonFiniteText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    return value < 0 ? "-Infinity" : "Infinity";
}

} // namespace

std::string formatGeneralNumber(double value) {
    if (!std::isfinite(value)) {
        std::string text = nonFiniteText(value);
        return text[0] == '-' ? text : " " + text;
    }
    // Negative zero compares equal to 0 as well, so it also gets the blank and no minus sign.
    if (value == 0) {
        return " 0";
    }
    std::string text = value < 0 ? "-" : " ";
    Decimal15 decimal = toDecimal15(std::fabs(value));
    std::string significant = stripTrailingZeros(decimal.digits);
    int exponent = decimal.exponent;
    // The exponent is the one after rounding to 15 digits, so 999999999999999.9 already counts as
    // 1E+15 here.
    if (exponent >= 15 || exponent < -4) {
        text += significant.substr(0, 1);
        if (significant.size() > 1) {
            text += '.';
            text += significant.substr(1);
        }
        text += exponent < 0 ? "E-" : "E+";
        int magnitude = std::abs(exponent);
        if (magnitude < 10) {
            text += '0';
        }
        text += std::to_string(magnitude);
        return text;
    }
    int integerDigits = exponent + 1; // may be 0 or negative for numbers below 1
    // 0.01 has exponent -2, so integerDigits is -1 and one zero goes between the point and the
    // "1".
    if (integerDigits <= 0) {
        text += '.';
        text.append(static_cast<size_t>(-integerDigits), '0');
        text += significant;
        return text;
    }
    // The stripped zeros of a whole number are put back: 1200 has digits "12" and integerDigits 4,
    // so two zeros follow.
    if (static_cast<int>(significant.size()) <= integerDigits) {
        text += significant;
        text.append(static_cast<size_t>(integerDigits) - significant.size(), '0');
        return text;
    }
    text += significant.substr(0, static_cast<size_t>(integerDigits));
    text += '.';
    text += significant.substr(static_cast<size_t>(integerDigits));
    return text;
}

std::string numberItem(double value) {
    return formatGeneralNumber(value) + " ";
}

std::string formatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    // Without a point, npos makes the next substr take the whole pattern as its integer part.
    size_t point = pattern.find('.');
    std::string_view integerPattern = pattern.substr(0, point);
    std::string_view decimalPattern =
        point == std::string_view::npos ? std::string_view{} : pattern.substr(point + 1);
    const int decimals = static_cast<int>(decimalPattern.size());
    int minimumIntegerDigits = 0;
    for (char c : integerPattern) {
        if (c == '0') {
            ++minimumIntegerDigits;
        }
    }
    // Decimals that are always written: up to and including the last '0'.
    int fixedDecimals = 0;
    for (int i = 0; i < decimals; ++i) {
        if (decimalPattern[static_cast<size_t>(i)] == '0') {
            fixedDecimals = i + 1;
        }
    }

    // The value's digits as an integer string scaled by 10^decimals, rounded
    // half away from zero from its 15-significant-digit form.
    std::string scaled; // no leading zeros; empty for zero
    if (value != 0) {
        Decimal15 decimal = toDecimal15(std::fabs(value));
        // Digit k of decimal.digits stands at place exponent - k; keep the places
        // down to -decimals and round on the next one.
        int keep = decimal.exponent + decimals + 1; // how many leading digits to keep
        if (keep >= 0) {
            std::string digits = decimal.digits;
            if (keep < static_cast<int>(digits.size())) {
                // With keep at 0 no digit stays, but the first one still decides: 0.007 with two
                // decimals becomes "1", that is 0.01.
                bool roundUp = digits[static_cast<size_t>(keep)] >= '5';
                digits.resize(static_cast<size_t>(keep));
                if (roundUp) {
                    int i = keep - 1;
                    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
                        digits[static_cast<size_t>(i)] = '0';
                        --i;
                    }
                    if (i >= 0) {
                        ++digits[static_cast<size_t>(i)];
                    } else {
                        // The carry ran past the leading digit: 9.99 with one decimal goes from
                        // "99" to "00" to "100", read as 10.0.
                        digits.insert(digits.begin(), '1');
                    }
                }
            } else {
                digits.append(static_cast<size_t>(keep) - digits.size(), '0');
            }
            // Digits cut down to nothing and not rounded up leave an empty string, which stands
            // for zero below.
            size_t firstNonZero = digits.find_first_not_of('0');
            scaled = firstNonZero == std::string::npos ? "" : digits.substr(firstNonZero);
        }
    }

    std::string integerPart;
    std::string decimalPart;
    if (static_cast<int>(scaled.size()) > decimals) {
        integerPart = scaled.substr(0, scaled.size() - static_cast<size_t>(decimals));
        decimalPart = scaled.substr(scaled.size() - static_cast<size_t>(decimals));
    } else {
        // Zeros on the left restore the places that scaled lacks: "5" with two decimals becomes
        // "05".
        decimalPart = std::string(static_cast<size_t>(decimals) - scaled.size(), '0') + scaled;
    }
    if (static_cast<int>(integerPart.size()) < minimumIntegerDigits) {
        integerPart.insert(0, static_cast<size_t>(minimumIntegerDigits) - integerPart.size(), '0');
    }
    while (static_cast<int>(decimalPart.size()) > fixedDecimals && decimalPart.back() == '0') {
        decimalPart.pop_back();
    }

    // The sign depends on the rounded digits, so -0.001 under "0.00" gives "0.00" without a minus.
    std::string text = value < 0 && !scaled.empty() ? "-" : "";
    text += integerPart;
    if (point != std::string_view::npos) {
        text += '.';
        text += decimalPart;
    }
    return text;
}

} // namespace bypass
