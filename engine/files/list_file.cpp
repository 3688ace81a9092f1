#include "engine/files/list_file.h"

#include "engine/bank/resonance.h"
#include "engine/numbers/leading_number.h"

#include "engine/files/output_file.h"
#include "engine/sweep/admittance_kernel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

namespace bypass {

namespace {

bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80           ? 1
                     : (c >> 5) == 0x6  ? 2
                     : (c >> 4) == 0xE  ? 3
                     : (c >> 3) == 0x1E ? 4
                                        : 0;
        if (length == 0 || i + static_cast<size_t>(length) > text.size()) {
            return false;
        }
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
    return line.compare(0, 9, "startdata") == 0;
}

bool isBlankLine(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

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

ListEntries refusal(int line, std::string problem) {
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

ListFileReader::ListFileReader(int descriptor) : descriptor_(descriptor), buffer_(65536) {}

ListFileReader::ListFileReader(std::string contents)
    : memory_(std::move(contents)), buffer_(65536) {}

ListFileReader::ListFileReader(ListFileReader&& other) noexcept
    : descriptor_(other.descriptor_), memory_(std::move(other.memory_)),
      memoryPosition_(other.memoryPosition_), buffer_(std::move(other.buffer_)),
      position_(other.position_), end_(other.end_), atFileStart_(other.atFileStart_),
      skipLineFeed_(other.skipLineFeed_), atEnd_(other.atEnd_), lineNumber_(other.lineNumber_),
      raw_(std::move(other.raw_)), problem_(std::move(other.problem_)),
      problemLine_(other.problemLine_), bytesRead_(other.bytesRead_) {
    other.descriptor_ = -1;
}

ListFileReader::~ListFileReader() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool ListFileReader::refill() {
    position_ = 0;
    end_ = 0;
    if (atEnd_) {
        return false;
    }
    if (descriptor_ < 0) {
        end_ = std::min(buffer_.size(), memory_.size() - memoryPosition_);
        std::memcpy(buffer_.data(), memory_.data() + memoryPosition_, end_);
        memoryPosition_ += end_;
    } else {
        ssize_t got = 0;
        do {
            got = ::read(descriptor_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            problem_ = std::string("the file cannot be read: ") + std::strerror(errno);
            atEnd_ = true;
            return false;
        }
        end_ = static_cast<size_t>(got);
    }
    if (end_ == 0) {
        atEnd_ = true;
        return false;
    }
    bytesRead_ += end_;
    return true;
}

bool ListFileReader::nextLine(std::string& line) {
    if (!problem_.empty()) {
        return false;
    }
    raw_.clear();
    bool started = false;
    while (true) {
        if (position_ == end_ && !refill()) {
            if (!problem_.empty() || !started) {
                return false;
            }
            break; // the last line, without a line end
        }
        if (atFileStart_) {
            // A byte-order mark written by some editors; the whole mark is in
            // the first block unless the file is shorter than it.
            atFileStart_ = false;
            if (end_ - position_ >= 3 &&
                std::memcmp(buffer_.data() + position_, "\xEF\xBB\xBF", 3) == 0) {
                position_ += 3;
                continue;
            }
        }
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (buffer_[position_] == '\n') {
                ++position_;
                continue;
            }
        }
        started = true;
        const char* from = buffer_.data() + position_;
        const char* to = buffer_.data() + end_;
        const char* lineEnd = from;
        while (lineEnd != to && *lineEnd != '\r' && *lineEnd != '\n') {
            ++lineEnd;
        }
        if (raw_.size() + static_cast<size_t>(lineEnd - from) > listLineLimit) {
            problemLine_ = lineNumber_ + 1;
            problem_ = "the line is longer than " + std::to_string(listLineLimit) + " characters";
            return false;
        }
        raw_.append(from, lineEnd);
        position_ += static_cast<size_t>(lineEnd - from);
        if (lineEnd != to) {
            skipLineFeed_ = *lineEnd == '\r';
            ++position_;
            break;
        }
    }
    ++lineNumber_;
    line = isValidUtf8(raw_) ? raw_ : latin1ToUtf8(raw_);
    return true;
}

void ListFileReader::refuseLine(std::string problem) {
    problem_ = std::move(problem);
    problemLine_ = lineNumber_;
}

ListFileReader listFileFromText(std::string_view contents) {
    return ListFileReader(std::string(contents));
}

ListFileOpen openListFile(const std::string& path) {
    ListFileOpen result;
    auto refused = [&](const std::string& reason) {
        result.error = "Cannot open input file \"" + printableName(path) + "\": " + reason;
        return std::move(result);
    };
    auto notRegular = [](mode_t mode) {
        const char* kind = S_ISDIR(mode)    ? "a directory"
                           : S_ISFIFO(mode) ? "a FIFO"
                           : S_ISCHR(mode)  ? "a character device"
                           : S_ISBLK(mode)  ? "a block device"
                           : S_ISSOCK(mode) ? "a socket"
                                            : "a special file";
        return std::string("it is ") + kind + ", not a regular file";
    };
    // Looked at before it is opened: opening a device can have effects of its own.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return refused(std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return refused(notRegular(status.st_mode));
    }
    // Without waiting, in case it has been swapped for a FIFO meanwhile.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return refused(std::strerror(errno));
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const std::string reason =
            S_ISREG(status.st_mode) ? std::strerror(errno) : notRegular(status.st_mode);
        ::close(descriptor);
        return refused(reason);
    }
    result.file = std::make_unique<ListFileReader>(descriptor);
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
    const int startDataLine = file.lineNumber();
    std::string line;
    while (file.nextLine(line)) {
        const int lineNumber = file.lineNumber();
        if (isBlankLine(line)) {
            continue;
        }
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
        ++entry;
        read->count[entry] = count;
        read->resistance[entry] = resistance;
        std::string notes;
        for (size_t k = 4; k < fields.size(); ++k) {
            notes += fields[k];
        }
        read->notes[entry] = std::move(notes);
        read->resonantFrequency[entry] = resonantFrequency;
        total = total + count * capacitance;
        read->capacitance[entry] = farads;
        read->inductance[entry] = henries;
        anyCount = anyCount || count > 0;
    }
    if (!file.problem().empty()) {
        return refusal(file.problemLine(), file.problem());
    }
    if (entry == 0) {
        return refusal(startDataLine, "no capacitor lines follow the 'startdata' line");
    }
    if (!anyCount) {
        result.error = "every capacitor line has count 0, so the bank holds no capacitor";
        return result;
    }
    bank = std::move(*read);
    result.valueCount = entry;
    result.totalCapacitanceMicrofarads = total;
    return result;
}

} // namespace bypass
