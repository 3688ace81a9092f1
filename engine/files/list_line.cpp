/*
 * Formats one capacitor as a list line and works out how lines are added to an existing list.
 * Planning finds the last entry, the line end to copy and the encoding, then applies the plan to a
 * copy in memory and runs the list reader over the result. A plan without an error has therefore
 * been read back once. Its offset counts bytes of the text it was made from, so it must be applied
 * to that same text.
 */
#include "engine/files/list_line.h"

#include "engine/bank/capacitor_bank.h"
#include "engine/files/list_file.h"
#include "engine/numbers/number_text.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace bypass {

namespace {

// A list-file number: E for the exponent, as the list reader's examples write it.
std::string listNumber(std::string text) {
    for (char& c : text) {
        if (c == 'e') {
            c = 'E';
        }
    }
    return text;
}

// Decodes one UTF-8 character at text[i]; returns its length, 0 when the
// bytes there are not UTF-8.
size_t utf8Character(std::string_view text, size_t i, unsigned int& codePoint) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c < 0x80           ? 1
                          : (c >> 5) == 0x6  ? 2
                          : (c >> 4) == 0xE  ? 3
                          : (c >> 3) == 0x1E ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    // Already set before the continuation bytes are checked, so the caller may use codePoint only
    // when the length returned is not 0.
    codePoint = length == 1 ? c : c & (0x7Fu >> length);
    for (size_t k = 1; k < length; ++k) {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next >> 6) != 0x2) {
            return 0;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    static constexpr unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The table is indexed by length. C0 80 decodes to 0, below the 0x80 that two bytes must
    // reach, and is refused as overlong.
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool isUtf8(std::string_view text) {
    unsigned int codePoint = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Character(text, i, codePoint);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

// UTF-8 text in the file's own encoding: UTF-8 with "?" for bytes that are
// not, or Latin-1 with "?" for characters beyond it.
std::string inEncoding(std::string_view text, bool latin1) {
    std::string result;
    unsigned int codePoint = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Character(text, i, codePoint);
        if (length == 0) {
            // Moves on by one byte only, so a good character right after a bad byte is still
            // found.
            result += '?';
            ++i;
            continue;
        }
        if (!latin1) {
            result.append(text.substr(i, length));
        } else {
            // Latin-1 bytes and code points up to 0xFF are the same numbers: U+00E9 becomes the
            // byte E9, while U+03A9 becomes "?".
            result += codePoint <= 0xFF ? static_cast<char>(codePoint) : '?';
        }
        i += length;
    }
    return result;
}

// Positions are offsets into the text that was split, and lineEnd is a view of it. "ab\r\ncd"
// gives 0, 2, 4 and 4, 6, 6; lineEnd is empty only for a last line that has no line end.
struct TextLine {
    size_t start; // first character
    size_t end;   // one past the last character before the line end
    size_t next;  // start of the next line
    std::string_view lineEnd;
};

// Lines as the list reader sees them: ending at CR, LF or CR LF.
std::vector<TextLine> splitLines(std::string_view text) {
    std::vector<TextLine> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({start, text.size(), text.size(), {}});
            break;
        }
        size_t next = end + 1;
        // Takes CR LF as one line end; otherwise each such line would be followed by an empty one.
        if (text[end] == '\r' && next < text.size() && text[next] == '\n') {
            ++next;
        }
        lines.push_back({start, end, next, text.substr(end, next - end)});
        start = next;
    }
    return lines;
}

} // namespace

ListLine formatListLine(const ListLineValues& values) {
    ListLine line;
    // The checks below look at the converted values, since those are what the line will hold and a
    // conversion can overflow.
    const double microfarads = values.capacitanceFarads * 1e6;
    const double nanohenries = values.inductanceHenries * 1e9;
    if (!std::isfinite(values.count) || values.count < 0) {
        line.error = "the count must be a number of 0 or more";
    } else if (!(microfarads > 0) || !std::isfinite(microfarads)) {
        line.error = "the capacitance must be greater than 0";
    } else if (!(nanohenries > 0) || !std::isfinite(nanohenries)) {
        line.error = "the inductance must be greater than 0";
    } else if (values.resistanceOhms == 0 || !std::isfinite(values.resistanceOhms)) {
        line.error = "the resistance must be a number other than 0";
    }
    if (!line.error.empty()) {
        return line;
    }
    std::string name;
    for (char c : values.name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A comma would start a new field when the line is read. Control characters are dropped,
        // so a name cannot break the line, and bytes from 0x80 up pass so that UTF-8 names
        // survive.
        if (c == ',') {
            name += '_';
        } else if (u >= 0x20 && u != 0x7F) {
            name += c;
        }
    }
    // Adding 0.0 turns a count of -0, which passes the test for negative counts, into plain 0. The
    // count is written in its shortest form, the other numbers with listLineDigits significant
    // digits.
    line.text = listNumber(shortestPlainNumberText(values.count + 0.0)) + ", " +
                listNumber(significantNumberText(microfarads, listLineDigits)) + ", " +
                listNumber(significantNumberText(nanohenries, listLineDigits)) + ", " +
                listNumber(significantNumberText(values.resistanceOhms, listLineDigits)) + ", " +
                name;
    return line;
}

std::string listNameFromPath(std::string_view path) {
    // Only the last extension goes: "parts/cap.v2.s2p" gives "cap.v2".
    return std::filesystem::path(path).stem().string();
}

ListAppendPlan planListAppend(std::string_view existingText,
                              const std::vector<std::string>& lines) {
    ListAppendPlan plan;
    if (lines.empty()) {
        plan.error = "there are no lines to add";
        return plan;
    }
    // A break inside a line would make two lines of it in the file.
    for (const std::string& line : lines) {
        if (line.find_first_of("\r\n") != std::string::npos) {
            plan.error = "a list line must not hold a line break";
            return plan;
        }
    }
    const std::vector<TextLine> textLines = splitLines(existingText);
    std::optional<size_t> startData;
    for (size_t i = 0; i < textLines.size(); ++i) {
        std::string_view content =
            existingText.substr(textLines[i].start, textLines[i].end - textLines[i].start);
        if (i == 0 && content.substr(0, 3) == "\xEF\xBB\xBF") {
            content.remove_prefix(3); // byte-order mark
        }
        // The same nine-character test as the list reader's, so both settle on the same line.
        if (content.substr(0, 9) == "startdata") {
            startData = i;
            break;
        }
    }
    if (!startData) {
        plan.error = "it has no 'startdata' line, so it is not a capacitor list file";
        return plan;
    }
    // Starts at the "startdata" line, so a list without entries gets its first ones right below
    // it. Blank lines at the end do not move it, and stay below the new lines.
    size_t last = *startData;
    for (size_t i = last + 1; i < textLines.size(); ++i) {
        std::string_view content =
            existingText.substr(textLines[i].start, textLines[i].end - textLines[i].start);
        if (content.find_first_not_of(" \t") != std::string_view::npos) {
            last = i;
        }
    }
    std::string_view lineEnd = "\r\n";
    // Looks backwards from the last entry for the nearest line end, so new lines end as their
    // neighbours do. CR LF remains when no line up to there has one. The test before the decrement
    // lets the unsigned index reach 0 without wrapping.
    for (size_t i = last + 1; i-- > 0;) {
        if (!textLines[i].lineEnd.empty()) {
            lineEnd = textLines[i].lineEnd;
            break;
        }
    }
    const bool latin1 = !isUtf8(existingText);
    const bool followsLineEnd = !textLines[last].lineEnd.empty();
    // A last line without a line end can only be the end of the text, so the insertion goes there
    // and begins with the missing line end. After "1, 2, 3, 4" with no break, the new line then
    // starts on its own row.
    plan.offset = followsLineEnd ? textLines[last].next : existingText.size();
    if (!followsLineEnd) {
        plan.insertion = lineEnd;
    }
    for (const std::string& line : lines) {
        plan.insertion += inEncoding(line, latin1);
        plan.insertion += lineEnd;
    }

    // The list must still read, with the new lines, before anything is written.
    ListFileReader file = listFileFromText(applyListAppend(existingText, plan));
    std::string comments;
    auto bank = std::make_unique<CapacitorBank>();
    // Moves the reader past the "startdata" line. The result can be ignored: a problem met here
    // stays in the reader, and readListEntries returns it.
    readListComments(file, comments);
    // Old and new entries are checked together, so the limit on entries applies to their sum, and
    // a fault in an old line also refuses the plan.
    ListEntries entries = readListEntries(file, *bank);
    if (!entries.error.empty()) {
        // A fresh plan, so a refusal carries no insertion that could be applied by mistake.
        ListAppendPlan refused;
        refused.error = "with the new lines it would not be read";
        if (entries.errorLine > 0) {
            refused.error += " (line " + std::to_string(entries.errorLine) + ")";
        }
        refused.error += ": " + entries.error;
        return refused;
    }
    return plan;
}

// Bytes before and after the offset are copied unchanged. The offset may equal the text's length,
// which leaves nothing after the insertion, but must not exceed it.
std::string applyListAppend(std::string_view existingText, const ListAppendPlan& plan) {
    std::string text(existingText.substr(0, plan.offset));
    text += plan.insertion;
    text += existingText.substr(plan.offset);
    return text;
}

} // namespace bypass
