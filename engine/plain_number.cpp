/*
 * Formats doubles through std::to_chars, which ignores the locale; the three public functions
 * differ only in the format and precision they pass to the shared helper.
 */
#include "plain_number.h"

#include <charconv>
#include <cmath>

namespace bypass {

namespace {

template <typename... Format> std::string toChars(double value, Format... format) {
    char buffer[400]; // room for any double in fixed form
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    (void)error;
    return std::string(buffer, end);
}

} // namespace

std::string shortestNumber(double value) {
    const double size = std::fabs(value);
    // Zero is named separately because it lies below 1e-5 and would otherwise be written with an
    // exponent.
    const bool plain = size == 0 || (size >= 1e-5 && size < 1e15);
    return toChars(value, plain ? std::chars_format::fixed : std::chars_format::scientific);
}

std::string significantNumber(double value, int digits) {
    return toChars(value, std::chars_format::general, digits);
}

std::string fixedNumber(double value, int decimals) {
    // The negated comparison also catches NaN, which fails every ordering test. Huge values take
    // the shortest general form, since their fixed form would need over 300 digits of the buffer.
    if (!(std::fabs(value) < 1e300)) {
        return toChars(value, std::chars_format::general);
    }
    return toChars(value, std::chars_format::fixed, decimals);
}

} // namespace bypass
