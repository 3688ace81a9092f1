// Number texts of the report and of the main window's displayed fields.
#pragma once

#include <string>
#include <string_view>

namespace bypass {

// The general number form without its trailing blank: a blank for a number that
// is not negative or a minus sign, then the value rounded to 15 significant
// digits without trailing zeros, without a leading zero before the point and
// without a point for a whole number: 0.01 -> " .01", -10 -> "-10".
// Magnitudes from 1E15 up, and below 0.0001, are written in exponent form: a
// mantissa without trailing zeros, "E", the exponent's sign and at least two
// digits: 1.5E-05, 1E+15.
std::string formatGeneralNumber(double value);

// A number item of the report: the general form followed by one blank.
std::string numberItem(double value);

// A numeric pattern made of '0' (a digit always written), '#' (a digit written
// only where significant) and '.' (the decimal point, always written when the
// pattern has one). The value is first taken to 15 significant digits, then
// rounded half away from zero to the pattern's decimals; trailing decimal zeros
// are dropped from '#' places; integer digits beyond the pattern's are all
// written; a minus sign precedes a negative result. formatPattern(0.5, "#.####")
// is ".5", formatPattern(1, "00.00000") is "01.00000", formatPattern(0, "###") is "".
std::string formatPattern(double value, std::string_view pattern);

} // namespace bypass
