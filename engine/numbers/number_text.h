// Numbers as plain text for other programs and for option values: "." is the
// decimal point whatever the locale, and an option value is a number or is
// refused, never read in part.
#pragma once

#include <string>
#include <string_view>

namespace bypass {

enum class PlainNumberStatus {
    Number,     // value holds it
    Missing,    // nothing but blanks
    NotANumber, // anything else than one whole number, infinity and NaN included
    OutOfRange, // too large (or too small) for a double
};

struct PlainNumber {
    PlainNumberStatus status = PlainNumberStatus::Missing;
    double value = 0;
};

// The whole text as one decimal number: blanks and tabs around it are allowed,
// then an optional sign, digits with an optional "." and an optional exponent
// (1.5, -2, +3e-4, .5). "3,5", "0.1uF", "0x10" and "inf" are not numbers.
PlainNumber parsePlainNumber(std::string_view text);

// The shortest text that reads back as the same double: "0.1", "1e-07", "1e+06".
std::string shortestNumberText(double value);

// The value rounded to `digits` significant digits, in fixed or exponent form
// whichever the precision calls for, without trailing zeros: 5032921.2 with 6
// digits is "5.03292e+06", 0.0108 is "0.0108".
std::string significantNumberText(double value, int digits);

// The shortest text that reads back as the same double, in plain decimals
// from 1e-5 up to 1e15 ("1000000", "0.015") and in exponent form beyond
// ("1e-07"): list-file lines, which people read.
std::string shortestPlainNumberText(double value);

// With exactly `decimals` decimals; a value too large for that in the
// general form.
std::string fixedNumberText(double value, int decimals);

} // namespace bypass
