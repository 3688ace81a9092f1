// Quantities written as text in the net file: a number, an optional blank,
// and the key's unit with an optional SI prefix ("3.2 nH", "1mohm", "50 kHz",
// "0.1 mm", "100 cm2").
#pragma once

#include <optional>
#include <string_view>

namespace bypass {

// The units of the net file's keys, as their names end.
enum class NetUnit { Henry, Farad, Ohm, Hertz, Volt, Metre, SquareMetre, None };

// The unit a key's name ends in (_h, _f, _ohm, _hz, _v, _m, _m2), or None.
NetUnit netUnitOfKey(std::string_view key);

// The symbol shown in messages ("H", "F", "ohm", ...).
std::string_view netUnitSymbol(NetUnit unit);

// The value of `text` in SI units, or nothing when it is not a number followed
// by the unit (with a prefix from f to G; c as well for lengths and areas).
// The number is read in decimal with the prefix's power of ten added to its
// exponent, so "3.2 nH" gives the same double as 3.2e-9.
std::optional<double> readNetQuantity(std::string_view text, NetUnit unit);

} // namespace bypass
