/*
 * Reads a number from text and writes numbers as text, through from_chars and to_chars, which
 * ignore the locale. The parser narrows its view of the text step by step and reports failures by
 * status, with value 0. The writers differ only in the notation and precision they ask for.
 */
#include "engine/numbers/number_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace bypass {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

PlainNumber parsePlainNumber(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return {PlainNumberStatus::Missing, 0};
    }
    // from_chars takes a minus sign but no plus sign.
    if (text.front() == '+') {
        text.remove_prefix(1);
        // A second sign is refused here because from_chars would accept the rest of "+-5" as -5.
        if (text.empty() || text.front() == '-' || text.front() == '+') {
            return {PlainNumberStatus::NotANumber, 0};
        }
    }
    // Only digits, a point, signs and an exponent letter can make a number;
    // this keeps out the words from_chars would take (inf, nan).
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed) {
            return {PlainNumberStatus::NotANumber, 0};
        }
    }
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // This test comes before the range test: from_chars moves ptr past a well-formed number even
    // when it does not fit, so "1e999" is OutOfRange but "1e999-" is NotANumber.
    if (ptr != end) {
        return {PlainNumberStatus::NotANumber, 0};
    }
    if (ec == std::errc::result_out_of_range) {
        return {PlainNumberStatus::OutOfRange, 0};
    }
    if (ec != std::errc() || !std::isfinite(value)) {
        return {PlainNumberStatus::NotANumber, 0};
    }
    return {PlainNumberStatus::Number, value};
}

std::string shortestNumberText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating zero, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

std::string significantNumberText(double value, int digits) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string shortestPlainNumberText(double value) {
    const double size = std::fabs(value);
    // Zero is named separately because it lies below 1e-5 and would otherwise be written with an
    // exponent.
    const bool plain = size == 0 || (size >= 1e-5 && size < 1e15);
    char buffer[400]; // room for any double in fixed form
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}

std::string fixedNumberText(double value, int decimals) {
    char buffer[400];
    const auto result =
        std::fabs(value) < 1e300
            ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                            decimals)
            : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    return std::string(buffer, result.ptr);
}

} // namespace bypass
