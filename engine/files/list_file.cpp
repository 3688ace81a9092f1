/*
 * Reads a capacitor list in two steps that share one reader: first the comments up to the
 * "startdata" line, then the entries after it. The order matters, because the entry step starts
 * wherever the reader stands and takes the line last given out as the "startdata" line. A problem,
 * the reader's own or one set by a caller, ends the reading for good, so loops stop on false and
 * the problem is looked at afterwards.
 */
#include "engine/files/list_file.h"

#include "engine/bank/resonance.h"
#include "engine/numbers/leading_number.h"

#include "engine/sweep/admittance_kernel.h"

#include <cmath>
#include <memory>

namespace bypass {

namespace {

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The high bits of the first byte give the length; 0 marks a byte that cannot begin a
        // character, such as a continuation byte.
        int length = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            return false;
        }
        // Masks off the length bits. For E2 82 AC the mask is 0x7F >> 3 = 0x0F, which leaves 2;
        // the two bytes that follow add six bits each and give 0x20AC.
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
        if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
            (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

// A Latin-1 byte is its own code point, so a byte from 0x80 up becomes two: E9 gives C3 A9. Twice
// the input length is therefore enough room.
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

bool isStartDataLine(const std::string& line) {
    // Tests only the first nine characters: the word must start the line, in lower case, and
    // whatever follows it is ignored.
    return line.compare(0, 9, "startdata") == 0;
}

bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// Empty fields are kept, so "1,,3" gives three fields and a line without a comma gives one.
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

ListEntries refusal(std::int64_t line, std::string problem) {
    ListEntries refused;
    refused.error = std::move(problem);
    refused.errorLine = line;
    return refused;
}

// Whether the sweep can take the entry (in SI units): its admittance must be
// finite over the frequencies the graph spans. The loss term grows with the
// frequency, so where it is above 0 at the lowest one no point of any sweep
// divides by 0; the admittance is then checked where its terms are largest,
// at the ends of the span and at the resonance.
bool admittanceIsFinite(double capacitance, double inductance, double resistance, double count,
                        double resonantFrequency) {
    const double lowest = 2 * pi * 1e5;
    const double lossAtLowest =
        (capacitance * capacitance) * ((resistance * resistance) * (lowest * lowest));
    // Written as a negation so that NaN is refused too. A resistance that is not 0 but so small
    // that the product underflows to 0 also ends here.
    if (!(lossAtLowest > 0)) {
        return false;
    }
    for (double omega : {lowest, 2 * pi * resonantFrequency, 2 * pi * 1e10}) {
        const BranchAdmittance y =
            branchAdmittance(capacitance, inductance, resistance, count, omega);
        if (!std::isfinite(y.conductance) || !std::isfinite(y.susceptance)) {
            return false;
        }
    }
    return true;
}

} // namespace

ListFileReader::ListFileReader(RegularFile file) : lines_(std::move(file), listLineLimit) {}

// The text must be in place before the view of it is taken, which holds because memory_ is
// declared before lines_. It sits on the heap so that moving the reader does not move the
// characters the view points to.
ListFileReader::ListFileReader(std::string contents)
    : memory_(std::make_unique<std::string>(std::move(contents))),
      lines_(std::string_view(*memory_), listLineLimit) {}

bool ListFileReader::nextLine(std::string& line) {
    // Keeps the reader stopped after refuseLine, when the line source itself could still go on.
    if (!problem_.empty()) {
        return false;
    }
    std::string_view raw;
    if (!lines_.nextLine(raw)) {
        if (lines_.stopped()) {
            problemLine_ = lines_.problemLine();
            // When a line is too long, that is what gets reported, even if a read failure is
            // present as well. At a plain end of file problem_ stays empty.
            problem_ = lines_.readFailure() && lines_.tooLong().empty()
                           ? "the file cannot be read: " + lines_.readFailure()->reason()
                           : lines_.tooLong();
        }
        return false;
    }
    // Decided for each line on its own, so one Latin-1 line does not change how its neighbours are
    // read.
    if (isValidUtf8(raw)) {
        line.assign(raw);
    } else {
        line = latin1ToUtf8(raw);
    }
    return true;
}

// The text must not be empty: nextLine stops only on a problem_ that holds something.
void ListFileReader::refuseLine(std::string problem) {
    problem_ = std::move(problem);
    problemLine_ = lines_.lineNumber();
}

ListFileReader listFileFromText(std::string_view contents) {
    return ListFileReader(std::string(contents));
}

ListFileOpen openListFile(const std::string& path) {
    ListFileOpen result;
    RegularFile file;
    if (std::optional<ReadFailure> failure = file.open(path)) {
        result.problem = FileProblem{"Cannot open input file", path, 0, failure->reason()};
        return result;
    }
    result.file = std::make_unique<ListFileReader>(std::move(file));
    return result;
}

bool readListComments(ListFileReader& file, std::string& comments) {
    if (!comments.empty()) {
        comments += "\r\n";
    }
    size_t commentText = 0;
    std::string line;
    while (file.nextLine(line)) {
        if (isStartDataLine(line)) {
            return true;
        }
        // Counts bytes after the conversion to UTF-8, without the CR LF added to each line and
        // without what the comments held before the call.
        commentText += line.size();
        if (commentText > listCommentLimit) {
            file.refuseLine("the comment lines before 'startdata' hold more than " +
                            std::to_string(listCommentLimit) + " characters");
            return false;
        }
        comments += line;
        comments += "\r\n";
    }
    return false;
}

ListEntries readListEntries(ListFileReader& file, CapacitorBank& bank) {
    ListEntries result;
    // Entries go to a copy first, so a refused file leaves the bank as it was.
    auto read = std::make_unique<CapacitorBank>(bank);
    int entry = 0;
    double total = 0;
    bool anyCount = false;
    // The line last read is the "startdata" line.
    const std::int64_t startDataLine = file.lineNumber();
    std::string line;
    while (file.nextLine(line)) {
        const std::int64_t lineNumber = file.lineNumber();
        if (isBlankLine(line)) {
            continue;
        }
        // Blank lines are skipped before this test, so they may follow a full bank. Slots are
        // filled from 1, so the highest index written is bankSlots itself.
        if (entry == bankSlots) {
            return refusal(lineNumber, "more than " + std::to_string(bankSlots) +
                                           " capacitor lines; the bank holds at most " +
                                           std::to_string(bankSlots));
        }
        std::vector<std::string> fields = splitAtCommas(line);
        if (fields.size() < 4) {
            return refusal(lineNumber, "a capacitor line needs four fields: count, "
                                       "capacitance (uF), inductance (nH), resistance (ohms)");
        }
        static const char* const fieldNames[] = {"count", "capacitance", "inductance",
                                                 "resistance"};
        double numbers[4];
        for (int k = 0; k < 4; ++k) {
            LeadingNumber number = readLeadingNumber(fields[static_cast<size_t>(k)]);
            if (number.overflow) {
                return refusal(lineNumber, std::string("the ") + fieldNames[k] + " is too large");
            }
            numbers[k] = number.value;
        }
        const double count = numbers[0], capacitance = numbers[1], inductance = numbers[2],
                     resistance = numbers[3];
        if (count < 0) {
            return refusal(lineNumber, "the count must not be negative");
        }
        // The negated comparison also refuses NaN, which "capacitance <= 0" would let through.
        if (!(capacitance > 0)) {
            return refusal(lineNumber, "the capacitance must be greater than 0");
        }
        if (!(inductance > 0)) {
            return refusal(lineNumber, "the inductance must be greater than 0");
        }
        if (resistance == 0) {
            return refusal(lineNumber, "the resistance must not be 0");
        }
        const double farads = capacitance * 1e-6;
        const double henries = inductance * 1e-9;
        // Takes the values in the list's units, not the SI ones: 0.1 uF and 1 nH give 10^8 / (2 pi
        // sqrt(10 x 0.1 x 1)), about 15.9 MHz.
        const double resonantFrequency = resonantFrequencyOfListValues(capacitance, inductance);
        // Values so small that they vanish in SI units, or so far apart that
        // the resonance or the admittance cannot be worked out.
        if (!(farads > 0)) {
            return refusal(lineNumber, "the capacitance is too small: it is 0 in farads");
        }
        if (!(henries > 0)) {
            return refusal(lineNumber, "the inductance is too small: it is 0 in henries");
        }
        if (!std::isfinite(resonantFrequency) || !(resonantFrequency > 0)) {
            return refusal(lineNumber, "the resonant frequency of this capacitance and "
                                       "inductance cannot be calculated");
        }
        if (!admittanceIsFinite(farads, henries, resistance, count, resonantFrequency)) {
            return refusal(lineNumber, "the capacitance, inductance and resistance give an "
                                       "admittance that is not a finite number");
        }
        // Moves on only after every check has passed, so entry is both the number of accepted
        // lines and the slot being filled.
        ++entry;
        read->count[entry] = count;
        read->resistance[entry] = resistance;
        std::string notes;
        // The commas between note fields are not put back: notes written as "a,b" are kept as
        // "ab".
        for (size_t k = 4; k < fields.size(); ++k) {
            notes += fields[k];
        }
        read->notes[entry] = std::move(notes);
        read->resonantFrequency[entry] = resonantFrequency;
        // Summed in microfarads from the values as listed: 2 x 0.1 and 10 x 0.01 give 0.3.
        total = total + count * capacitance;
        read->capacitance[entry] = farads;
        read->inductance[entry] = henries;
        anyCount = anyCount || count > 0;
    }
    // The loop ends in the same way at the end of the file and on a problem. Without this test, a
    // list cut short by a read failure would pass as complete.
    if (!file.problem().empty()) {
        return refusal(file.problemLine(), file.problem());
    }
    if (entry == 0) {
        return refusal(startDataLine, "no capacitor lines follow the 'startdata' line");
    }
    // A single line may have count 0; only a list in which no line has a count above 0 is refused.
    // No one line is to blame, so errorLine stays 0.
    if (!anyCount) {
        result.error = "every capacitor line has count 0, so the bank holds no capacitor";
        return result;
    }
    // The only write to the caller's bank, reached when nothing was refused. Slots past the last
    // entry keep what they held, since the copy began as the old bank.
    bank = std::move(*read);
    result.valueCount = entry;
    result.totalCapacitanceMicrofarads = total;
    return result;
}

} // namespace bypass
