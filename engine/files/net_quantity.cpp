/*
 * Reads a number with a prefixed unit by moving the prefix into the decimal exponent and
 * converting once, so no rounding comes from a multiplication. A key's ending selects the unit
 * through netUnitOfKey, and readNetQuantity then splits the text into mantissa, exponent and unit,
 * with unitExponent giving the power of ten of the last. Anything that does not fit the pattern to
 * its last character yields nothing, and the caller words the refusal.
 */
#include "engine/files/net_quantity.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace bypass {

namespace {

struct Prefix {
    std::string_view text;
    int exponent;
};

// Prefixes are matched whole and by case, so "m" is -3 and "M" is 6. Micro has two entries besides
// "u" because Unicode has two characters that look alike.
constexpr std::array<Prefix, 11> prefixes{{
    {"f", -15},
    {"p", -12},
    {"n", -9},
    {"u", -6},
    {"\xC2\xB5", -6}, // micro sign
    {"\xCE\xBC", -6}, // Greek mu
    {"m", -3},
    {"c", -2},
    {"k", 3},
    {"M", 6},
    {"G", 9},
}};

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The power of ten of a unit written with its prefix, or nothing.
std::optional<int> unitExponent(std::string_view written, NetUnit unit) {
    std::array<std::string_view, 2> symbols{netUnitSymbol(unit), {}};
    if (unit == NetUnit::Ohm) {
        symbols[1] = "\xCE\xA9"; // capital omega
    }
    // The symbol is taken off the end first, which settles "mm" for a length: the last "m" is the
    // metre and the first the prefix, giving -3. An empty second symbol is skipped, as it would
    // match any text.
    for (std::string_view symbol : symbols) {
        if (symbol.empty() || !endsWith(written, symbol)) {
            continue;
        }
        const std::string_view prefix = written.substr(0, written.size() - symbol.size());
        if (prefix.empty()) {
            return 0;
        }
        const bool length = unit == NetUnit::Metre || unit == NetUnit::SquareMetre;
        for (const Prefix& known : prefixes) {
            if (known.text != prefix || (known.text == "c" && !length)) {
                continue;
            }
            // The prefix is squared along with the metre: "100 cm2" has the power 2 * -2 = -4, so
            // it is 0.01 m2.
            return unit == NetUnit::SquareMetre ? 2 * known.exponent : known.exponent;
        }
    }
    return std::nullopt;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The underscore is part of each ending, so "_ohm" is not taken for "_m". Keys with no such
// ending, as "loss_tangent", give None, and readNetQuantity refuses text for them.
NetUnit netUnitOfKey(std::string_view key) {
    if (endsWith(key, "_m2")) {
        return NetUnit::SquareMetre;
    }
    if (endsWith(key, "_ohm")) {
        return NetUnit::Ohm;
    }
    if (endsWith(key, "_hz")) {
        return NetUnit::Hertz;
    }
    if (endsWith(key, "_h")) {
        return NetUnit::Henry;
    }
    if (endsWith(key, "_f")) {
        return NetUnit::Farad;
    }
    if (endsWith(key, "_v")) {
        return NetUnit::Volt;
    }
    if (endsWith(key, "_m")) {
        return NetUnit::Metre;
    }
    return NetUnit::None;
}

std::string_view netUnitSymbol(NetUnit unit) {
    switch (unit) {
    case NetUnit::Henry:
        return "H";
    case NetUnit::Farad:
        return "F";
    case NetUnit::Ohm:
        return "ohm";
    case NetUnit::Hertz:
        return "Hz";
    case NetUnit::Volt:
        return "V";
    case NetUnit::Metre:
        return "m";
    case NetUnit::SquareMetre:
        return "m2";
    case NetUnit::None:
        break;
    }
    return "";
}

std::optional<double> readNetQuantity(std::string_view text, NetUnit unit) {
    if (unit == NetUnit::None) {
        return std::nullopt;
    }
    // The number: [-]digits[.digits][e[+-]digits], at least one digit.
    size_t at = 0;
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    // Digits on either side of the point count, so "5." and ".5" pass while "-" and "." do not. A
    // leading "+" or blank also stops here.
    if (digits == 0) {
        return std::nullopt;
    }
    const std::string_view mantissa = text.substr(0, at);
    long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        size_t next = at + 1;
        bool negative = false;
        if (next < text.size() && (text[next] == '+' || text[next] == '-')) {
            negative = text[next] == '-';
            ++next;
        }
        const size_t exponentStart = next;
        // At most six digits are taken, which keeps the exponent well inside a long; the test
        // below refuses a seventh digit, and an "e" with no digits after it.
        while (next < text.size() && isDigit(text[next]) && next - exponentStart < 6) {
            exponent = exponent * 10 + (text[next] - '0');
            ++next;
        }
        if (next == exponentStart || (next < text.size() && isDigit(text[next]))) {
            return std::nullopt;
        }
        exponent = negative ? -exponent : exponent;
        at = next;
    }
    std::string_view rest = text.substr(at);
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    const std::optional<int> unitPower = unitExponent(rest, unit);
    if (!unitPower) {
        return std::nullopt;
    }
    // "3.2 nH" becomes "3.2e-9", and "1e3 mohm" becomes "1e0". The exponent is written even when
    // it is 0, because the scientific format of from_chars requires one.
    const std::string decimal = std::string(mantissa) + "e" + std::to_string(exponent + *unitPower);
    double value = 0;
    const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(),
                                              value, std::chars_format::scientific);
    // Values too large or too small for a double are reported by from_chars as out of range and
    // refused here.
    if (error != std::errc() || end != decimal.data() + decimal.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace bypass
