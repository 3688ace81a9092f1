/*
 * Cuts a text into words by jumping from the next non-blank to the next blank. The words are views
 * into the caller's text, which must outlive them.
 */
#include "engine/files/line_words.h"

namespace bypass {

std::vector<std::string_view> wordsBetween(std::string_view text, std::string_view blanks) {
    std::vector<std::string_view> words;
    size_t start = text.find_first_not_of(blanks);
    while (start != std::string_view::npos) {
        size_t end = text.find_first_of(blanks, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(blanks, end);
    }
    return words;
}

} // namespace bypass
