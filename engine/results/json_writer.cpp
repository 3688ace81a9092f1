/*
 * Turns text and doubles into JSON tokens. jsonString walks its input one UTF-8 sequence at a
 * time, using utf8SequenceLength to tell whole characters from stray bytes, and then copies,
 * escapes or replaces what it finds. Both public functions return complete tokens, which
 * JsonWriter places without further quoting.
 */
#include "engine/results/json_writer.h"

#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

namespace {

// Length of the well-formed UTF-8 sequence at text[at], or 0 when there is none.
size_t utf8SequenceLength(std::string_view text, size_t at) {
    const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    size_t length = 0;
    unsigned char low = 0x80; // range of the second byte
    unsigned char high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms of ASCII characters.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the text is rejected before
    // its missing bytes are read.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string jsonString(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            quoted += "\\ufffd";
            // Moves on by a single byte, so a valid character right after a bad byte is still
            // found. A three-byte sequence cut to E2 82 gives two replacements, one for each byte.
            ++i;
            continue;
        }
        if (length > 1) {
            quoted.append(text.substr(i, length));
        } else if (c == '"') {
            quoted += "\\\"";
        } else if (c == '\\') {
            quoted += "\\\\";
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '\b') {
            quoted += "\\b";
        } else if (c == '\f') {
            quoted += "\\f";
        } else if (c < 0x20) {
            quoted += "\\u00";
            quoted += hex[c >> 4];
            quoted += hex[c & 0xF];
        } else {
            quoted += static_cast<char>(c);
        }
        i += length;
    }
    quoted += '"';
    return quoted;
}

std::string jsonNumber(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    return shortestNumberText(value);
}

} // namespace bypass
