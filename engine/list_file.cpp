/*
 * Reads a capacitor list: free comment lines, a line beginning with "startdata", then
 * comma-separated capacitor lines. The contents are first brought to UTF-8 and cut into lines,
 * from a file or from text. readListComments must run next and readListEntries after it, since
 * both move the shared position file.next and the second expects it just past the "startdata"
 * line. The bank is replaced only when the whole list has been accepted.
 */
#include "list_file.h"

#include "leading_number.h"
#include "resonance.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bypass {

namespace {

// Decodes each character strictly, because this answer decides whether the text is kept or
// converted from Latin-1. Pure ASCII and empty text pass.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        // Refuses a byte that cannot start a character, and a character cut off by the end of the
        // text, before its later bytes are read.
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            return false;
        }
        // Keeps the payload bits of the first byte. For C3 A9 the length is 2 and the mask 0x1F,
        // leaving 3; the next byte adds 0x29, giving 3 * 64 + 41 = 0xE9.
        unsigned int codePoint = length == 1 ? c : c & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next >> 6) != 0x2) {
                return false;
            }
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static constexpr unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The table is indexed by length. C0 80 decodes to 0, which is below the 0x80 that two
        // bytes must reach, so it is refused.
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

// Latin-1 bytes equal their code points, so each byte from 0x80 up becomes two: E9 turns into C3
// A9. Twice the input size is therefore the most the result can need.
std::string latin1ToUtf8(std::string_view text) {
    std::string result;
    result.reserve(text.size() * 2);
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            result += ch;
        } else {
            result += static_cast<char>(0xC0 | (c >> 6));
            result += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return result;
}

// Only the first nine characters count, in small letters and without leading blanks. Whatever
// follows them on the line is ignored.
bool isStartDataLine(const std::string& line) {
    return line.compare(0, 9, "startdata") == 0;
}

bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Empty fields are kept, so "1,,2" gives three fields and a comma at the end gives an empty last
// one. The result has at least one field.
std::vector<std::string> splitAtCommas(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

// Takes an index from 0 and reports a line number from 1.
ListEntries refusal(size_t lineIndex, std::string problem) {
    ListEntries refused;
    refused.error = std::move(problem);
    refused.errorLine = static_cast<int>(lineIndex) + 1;
    return refused;
}

} // namespace

ListFileLines listFileFromText(std::string_view contents) {
    std::string text;
    if (isValidUtf8(contents)) {
        text = contents;
        // Left in place, the mark would hide a "startdata" on the first line from the prefix test.
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            text.erase(0, 3); // byte-order mark written by some editors
        }
    } else {
        text = latin1ToUtf8(contents);
    }
    ListFileLines file;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            file.lines.push_back(text.substr(start));
            break;
        }
        // Empty lines inside the text are kept, so that an index into the lines still gives the
        // right line number in messages. A break at the very end adds no line.
        file.lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
    }
    return file;
}

ListFileOpen openListFile(const std::string& path) {
    ListFileOpen result;
    // Binary mode leaves the line breaks untouched for listFileFromText to handle. The pointer
    // closes the file on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(std::fopen(path.c_str(), "rb"),
                                                           &std::fclose);
    if (!stream) {
        result.error = "Cannot open input file \"" + path + "\": " + std::strerror(errno);
        return result;
    }
    std::string contents;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stream.get())) > 0) {
        contents.append(buffer, got);
    }
    // fread returns 0 both at the end and on an error, so the two are told apart here before the
    // contents are used.
    if (std::ferror(stream.get())) {
        result.error = "Cannot read input file \"" + path + "\": " + std::strerror(errno);
        return result;
    }
    result.file = listFileFromText(contents);
    return result;
}

// Appends to comments already present, with an extra line break before the new ones. On true,
// file.next is just past the "startdata" line, which is not added itself. On false, the lines ran
// out and all of them went into the comments.
bool readListComments(ListFileLines& file, std::string& comments) {
    if (!comments.empty()) {
        comments += "\r\n";
    }
    while (file.next < file.lines.size()) {
        const std::string& line = file.lines[file.next++];
        if (isStartDataLine(line)) {
            return true;
        }
        comments += line;
        comments += "\r\n";
    }
    return false;
}

ListEntries readListEntries(ListFileLines& file, CapacitorBank& bank) {
    ListEntries result;
    // Entries go to a copy first, so a refused file leaves the bank as it was.
    auto read = std::make_unique<CapacitorBank>(bank);
    int entry = 0;
    double total = 0;
    bool anyCount = false;
    // The line before the data section is the "startdata" line.
    const size_t startDataIndex = file.next > 0 ? file.next - 1 : 0;
    for (; file.next < file.lines.size(); ++file.next) {
        const size_t lineIndex = file.next;
        const std::string& line = file.lines[lineIndex];
        if (isBlankLine(line)) {
            continue;
        }
        // Tested only for a line that is not blank, so blank lines after a full bank do no harm.
        if (entry == bankSlots) {
            return refusal(lineIndex, "more than " + std::to_string(bankSlots) +
                                          " capacitor lines; the bank holds at most " +
                                          std::to_string(bankSlots));
        }
        std::vector<std::string> fields = splitAtCommas(line);
        if (fields.size() < 4) {
            return refusal(lineIndex, "a capacitor line needs four fields: count, "
                                      "capacitance (uF), inductance (nH), resistance (ohms)");
        }
        static const char* const fieldNames[] = {"count", "capacitance", "inductance",
                                                 "resistance"};
        double numbers[4];
        for (int k = 0; k < 4; ++k) {
            LeadingNumber number = readLeadingNumber(fields[static_cast<size_t>(k)]);
            if (number.overflow) {
                return refusal(lineIndex, std::string("the ") + fieldNames[k] + " is too large");
            }
            numbers[k] = number.value;
        }
        const double count = numbers[0], capacitance = numbers[1], inductance = numbers[2],
                     resistance = numbers[3];
        if (count < 0) {
            return refusal(lineIndex, "the count must not be negative");
        }
        // The negated comparison also refuses NaN.
        if (!(capacitance > 0)) {
            return refusal(lineIndex, "the capacitance must be greater than 0");
        }
        if (!(inductance > 0)) {
            return refusal(lineIndex, "the inductance must be greater than 0");
        }
        if (resistance == 0) {
            return refusal(lineIndex, "the resistance must not be 0");
        }
        // Counted up before storing, so entries occupy slots from 1 and slot 0 is left alone.
        // Slots past the last entry keep what the bank held before.
        ++entry;
        read->count[entry] = count;
        read->capacitance[entry] = capacitance;
        read->inductance[entry] = inductance;
        read->resistance[entry] = resistance;
        std::string notes;
        // Any fields after the fourth are joined without their commas: "1,2,3,4,a,b" gives the
        // notes "ab".
        for (size_t k = 4; k < fields.size(); ++k) {
            notes += fields[k];
        }
        read->notes[entry] = std::move(notes);
        // Takes the values in the list's own units, microfarads and nanohenries, not the scaled
        // ones stored below.
        read->resonantFrequency[entry] = resonantFrequencyOfListValues(capacitance, inductance);
        // Summed in microfarads: 2 pieces of 10 and 3 of 1 give 23.
        total = total + count * capacitance;
        // The bank holds farads and henries, so 4.7 in the file is stored as 4.7e-6 here, and
        // inductance is scaled from nanohenries likewise.
        read->capacitance[entry] = capacitance * 1e-6;
        read->inductance[entry] = inductance * 1e-9;
        anyCount = anyCount || count > 0;
    }
    if (entry == 0) {
        return refusal(startDataIndex, "no capacitor lines follow the 'startdata' line");
    }
    // Single lines with count 0 are accepted, but at least one must be above 0. This concerns the
    // whole list, so no line number is set.
    if (!anyCount) {
        result.error = "every capacitor line has count 0, so the bank holds no capacitor";
        return result;
    }
    // The only place the caller's bank changes; every refusal has returned before it.
    bank = std::move(*read);
    result.valueCount = entry;
    result.totalCapacitanceMicrofarads = total;
    return result;
}

} // namespace bypass
