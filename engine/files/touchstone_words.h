// The words and numbers of a Touchstone file, for its reader and its writer.
#pragma once

#include "engine/files/touchstone.h"

#include <numbers>
#include <optional>
#include <string>
#include <string_view>

namespace bypass {

inline constexpr double degreesToRadians = std::numbers::pi / 180;

// The blanks between a Touchstone line's words.
inline constexpr std::string_view touchstoneBlanks = " \t";

std::string upperCase(std::string_view text);

// A token shown in a message: in quotes, cut short, and without bytes that
// would garble a terminal.
std::string quoted(std::string_view token);

enum class NumberRead { Ok, NotANumber, OutOfRange };

// Touchstone numbers: an optional sign, digits with "." as the decimal point,
// an optional exponent. Words such as "inf" or "nan" are not numbers.
NumberRead readNumber(std::string_view token, double& value);

// The option line's words, in capitals.
std::optional<FrequencyUnit> unitFromWord(const std::string& word);
std::optional<TouchstoneFormat> formatFromWord(const std::string& word);
std::optional<TouchstoneParameter> parameterFromWord(const std::string& word);
const char* unitWord(FrequencyUnit unit);
const char* parameterWord(TouchstoneParameter parameter);
const char* formatWord(TouchstoneFormat format);

} // namespace bypass
