// Numbers as text for files and messages that other programs read: "." as the
// decimal point whatever the locale, nothing lost where it matters.
#pragma once

#include <string>

namespace bypass {

// The shortest text that reads back to the same double: plain decimals from
// 1e-5 up to 1e15 ("1000000", "0.015"), exponent form beyond ("1e-07").
std::string shortestNumber(double value);

// Rounded to `digits` significant digits, trailing zeros dropped, in the
// exponent form below 1e-4 and from 10^digits up (like printf's %.*g).
std::string significantNumber(double value, int digits);

// With exactly `decimals` decimals.
std::string fixedNumber(double value, int decimals);

} // namespace bypass
