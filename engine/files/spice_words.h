// The words of a SPICE model file: its blanks and comments, its tokens, its
// names in lower case (SPICE does not tell cases apart) and how a name is
// shown in a message. For the model's reader and its layout.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

// The blanks between a SPICE line's tokens.
inline constexpr std::string_view spiceBlanks = " \t\f\v";

bool isSpiceBlank(char c);
std::string spiceLowerCase(std::string_view text);

// The line without its comment: from ";", or from "$" after a blank.
std::string_view withoutSpiceComment(std::string_view text);

// Blank-separated tokens, with "name = value" joined into "name=value".
std::vector<std::string> spiceTokens(std::string_view text);

// A name as a message shows it: in quotes, control characters escaped.
std::string quotedSpiceText(std::string_view text);

} // namespace bypass
