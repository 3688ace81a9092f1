// The words of a line of a text file: the runs of characters between blanks,
// where each format says which characters are its blanks.
#pragma once

#include <string_view>
#include <vector>

namespace bypass {

// The words of `text` in order: each a longest run of characters none of
// which is in `blanks`. Blanks alone, or no text, hold no word.
std::vector<std::string_view> wordsBetween(std::string_view text, std::string_view blanks);

} // namespace bypass
