/*
 * Turns the words and numbers of Touchstone text into values and back, without keeping any state.
 * The word lookups match capitals exactly, so text in mixed case has to go through upperCase
 * first. Lookups from a word return an empty optional when it is unknown, while those from an enum
 * value end in a fallback for values outside the enum.
 */
#include "engine/files/touchstone_words.h"

#include <charconv>
#include <system_error>

namespace bypass {

// Changes ASCII letters only, whatever the locale; other bytes, including those of non-ASCII
// characters, pass through.
std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// The limit counts bytes of the token, not the quotes or dots: 40 bytes are shown whole, 41 become
// the first 40 and "...".
std::string quoted(std::string_view token) {
    std::string shown = "\"";
    size_t limit = 40;
    for (size_t i = 0; i < token.size() && i < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(token[i]);
        shown += (c < 0x20 || c == 0x7F) ? '?' : token[i];
    }
    if (token.size() > limit) {
        shown += "...";
    }
    return shown + "\"";
}

// The whole token has to be a number, so "1.5x" is refused rather than read as 1.5. Callers should
// use the value only after Ok.
NumberRead readNumber(std::string_view token, double& value) {
    std::string_view digits = token;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1); // from_chars takes "-" but not "+"
        // With the plus sign gone, "+-5" would otherwise be read as -5.
        if (!digits.empty() && digits.front() == '-') {
            return NumberRead::NotANumber;
        }
    }
    std::string_view afterSign = digits;
    if (!afterSign.empty() && afterSign.front() == '-') {
        afterSign.remove_prefix(1);
    }
    // from_chars would accept "inf" and "nan", so a digit or point is required after the sign. A
    // lone "." gets past this test, but from_chars finds no digits in it and it is refused below.
    if (afterSign.empty() ||
        !((afterSign.front() >= '0' && afterSign.front() <= '9') || afterSign.front() == '.')) {
        return NumberRead::NotANumber;
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::general);
    // Out of range applies only if the number fills the token: "1e999" is OutOfRange, but "1e999x"
    // falls through to NotANumber.
    if (error == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
        return NumberRead::OutOfRange;
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return NumberRead::NotANumber;
    }
    return NumberRead::Ok;
}

std::optional<FrequencyUnit> unitFromWord(const std::string& word) {
    if (word == "HZ") {
        return FrequencyUnit::Hz;
    }
    if (word == "KHZ") {
        return FrequencyUnit::kHz;
    }
    if (word == "MHZ") {
        return FrequencyUnit::MHz;
    }
    if (word == "GHZ") {
        return FrequencyUnit::GHz;
    }
    return std::nullopt;
}

std::optional<TouchstoneFormat> formatFromWord(const std::string& word) {
    if (word == "RI") {
        return TouchstoneFormat::RealImaginary;
    }
    if (word == "MA") {
        return TouchstoneFormat::MagnitudeAngle;
    }
    if (word == "DB") {
        return TouchstoneFormat::DecibelAngle;
    }
    return std::nullopt;
}

std::optional<TouchstoneParameter> parameterFromWord(const std::string& word) {
    if (word == "S") {
        return TouchstoneParameter::S;
    }
    if (word == "Y") {
        return TouchstoneParameter::Y;
    }
    if (word == "Z") {
        return TouchstoneParameter::Z;
    }
    return std::nullopt;
}

const char* unitWord(FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::Hz:
        return "HZ";
    case FrequencyUnit::kHz:
        return "KHZ";
    case FrequencyUnit::MHz:
        return "MHZ";
    case FrequencyUnit::GHz:
        return "GHZ";
    }
    return "GHZ";
}

const char* parameterWord(TouchstoneParameter parameter) {
    switch (parameter) {
    case TouchstoneParameter::S:
        return "S";
    case TouchstoneParameter::Y:
        return "Y";
    case TouchstoneParameter::Z:
        return "Z";
    }
    return "S";
}

const char* formatWord(TouchstoneFormat format) {
    switch (format) {
    case TouchstoneFormat::RealImaginary:
        return "RI";
    case TouchstoneFormat::MagnitudeAngle:
        return "MA";
    case TouchstoneFormat::DecibelAngle:
        return "DB";
    }
    return "MA";
}

double frequencyUnitHertz(FrequencyUnit unit) {
    switch (unit) {
    case FrequencyUnit::Hz:
        return 1;
    case FrequencyUnit::kHz:
        return 1e3;
    case FrequencyUnit::MHz:
        return 1e6;
    case FrequencyUnit::GHz:
        return 1e9;
    }
    return 1e9;
}

// Looks at the last four characters in either case, so "filter.S2P" gives 2. The result 0 means
// the name does not tell.
int touchstonePortsFromName(std::string_view path) {
    if (path.size() < 4) {
        return 0;
    }
    const std::string extension = upperCase(path.substr(path.size() - 4));
    if (extension == ".S1P") {
        return 1;
    }
    if (extension == ".S2P") {
        return 2;
    }
    return 0;
}

} // namespace bypass
