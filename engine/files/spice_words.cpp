/*
 * Splits SPICE text into words, strips its comments, and turns tokens such as "10uF" into numbers.
 * Letter case is folded through one helper, which the number reader and the file name test both
 * use, so "MEG" and "meg" read alike. The functions keep no state between calls, and those that
 * return a string_view point into the caller's text, which must outlive the result.
 */
#include "engine/files/spice_words.h"

#include "engine/files/file_problem.h"
#include "engine/files/line_words.h"
#include "engine/files/spice_model.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace bypass {

namespace {

// Only `text` is lowered, so `end` must be given in lower case or it never matches.
bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           spiceLowerCase(text.substr(text.size() - end.size())) == end;
}

} // namespace

bool isSpiceBlank(char c) {
    return spiceBlanks.find(c) != std::string_view::npos;
}

std::string spiceLowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        // The cast matters: tolower is undefined for a negative value, which a plain char holding
        // a non-ASCII byte can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

std::string_view withoutSpiceComment(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // A "$" inside a word stays part of it: "a$b" is kept whole, while "a $b" is cut to "a ".
        // A ";" cuts anywhere.
        if (text[i] == ';' || (text[i] == '$' && (i == 0 || isSpiceBlank(text[i - 1])))) {
            return text.substr(0, i);
        }
    }
    return text;
}

std::vector<std::string> spiceTokens(std::string_view text) {
    std::vector<std::string> tokens;
    for (std::string_view word : wordsBetween(text, spiceBlanks)) {
        tokens.emplace_back(word);
    }
    // Glues the words around "=" in one pass. "w = 1", "w= 1" and "w =1" all give "w=1", each
    // through its own branch below.
    std::vector<std::string> joined;
    for (size_t k = 0; k < tokens.size(); ++k) {
        if (tokens[k] == "=" && !joined.empty() && k + 1 < tokens.size()) {
            // Takes the value along with the sign, so the index moves on by one extra word.
            joined.back() += "=" + tokens[++k];
        } else if (!joined.empty() && joined.back().back() == '=') {
            joined.back() += tokens[k];
        } else if (tokens[k].front() == '=' && !joined.empty()) {
            joined.back() += tokens[k];
        } else {
            // Also reached by a "=" that opens the line, which has no name to join; the word after
            // it is then appended to it.
            joined.push_back(tokens[k]);
        }
    }
    return joined;
}

std::string quotedSpiceText(std::string_view text) {
    return "\"" + printableName(text) + "\"";
}

bool isSpiceModelName(std::string_view path) {
    for (std::string_view end : {".lib", ".mod", ".sub", ".cir", ".sp"}) {
        if (endsWith(path, end)) {
            return true;
        }
    }
    return false;
}

// Reads a mantissa, an optional exponent, an optional scale and an optional unit, and refuses
// anything left over. "10uF" gives the mantissa 10, the scale 1e-6 and the unit "f", so 1e-5.
std::optional<double> parseSpiceNumber(std::string_view token) {
    size_t i = 0;
    std::string number;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        number += token[i++];
    }
    size_t digits = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
        number += token[i++];
        ++digits;
    }
    if (i < token.size() && token[i] == '.') {
        number += token[i++];
        while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
            number += token[i++];
            ++digits;
        }
    }
    // Counts the digits on both sides of the point, so "5." and ".5" pass while "." and "+" do
    // not.
    if (digits == 0) {
        return std::nullopt;
    }
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        size_t k = i + 1;
        std::string exponent = "e";
        if (k < token.size() && (token[k] == '+' || token[k] == '-')) {
            exponent += token[k++];
        }
        size_t exponentDigits = 0;
        while (k < token.size() && std::isdigit(static_cast<unsigned char>(token[k]))) {
            exponent += token[k++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return std::nullopt; // "1e" or "1ex": no exponent, and E is no scale
        }
        number += exponent;
        i = k;
    }
    const std::string rest = spiceLowerCase(token.substr(i));
    double scale = 1;
    std::string_view unit = rest;
    struct Scale {
        std::string_view prefix;
        double factor;
    };
    // "meg" must stand before "m", as the first match wins: otherwise "2meg" would take the scale
    // 1e-3 and leave "eg". A lone "f" is a scale, so "5f" is 5e-15.
    static const Scale scales[] = {{"meg", 1e6}, {"f", 1e-15}, {"p", 1e-12},
                                   {"n", 1e-9},  {"u", 1e-6},  {"m", 1e-3},
                                   {"k", 1e3},   {"g", 1e9},   {"t", 1e12}};
    for (const Scale& s : scales) {
        if (unit.substr(0, s.prefix.size()) == s.prefix) {
            scale = s.factor;
            unit.remove_prefix(s.prefix.size());
            break;
        }
    }
    // After the scale only a unit may follow, as SPICE reads "10uF" or "2nH".
    if (!unit.empty() && unit != "f" && unit != "h" && unit != "ohm" && unit != "ohms") {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const double mantissa = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(mantissa)) {
        return std::nullopt;
    }
    const double value = mantissa * scale;
    // The product is tested again because a finite mantissa can overflow through its scale, as
    // 1e308 with "k" does.
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

} // namespace bypass
