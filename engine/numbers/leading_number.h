// Reading a number the way every field and list-file number is read.
#pragma once

#include <string_view>

namespace bypass {

struct LeadingNumber {
    double value = 0;      // 0 when there is no leading number, or on overflow
    bool overflow = false; // the number is too large for a double
};

// Blanks, tabs and line feeds are ignored wherever they stand; an optional sign,
// digits with "." as the decimal point whatever the locale, and an optional
// exponent written with E or e. Reading stops at the first character that cannot
// continue the number, so "0.1uF" reads 0.1 and "3,5" reads 3; text without a
// leading number reads 0. A number too small for a double reads as 0.
LeadingNumber readLeadingNumber(std::string_view text);

} // namespace bypass
