/*
 * Reads one-port and two-port Touchstone 1.x data into frequencies and complex values, and writes
 * such data back as text. Reading is a chain: bytes from a file or from memory go to a splitter,
 * which passes complete lines to a parser that collects numbers until a frequency point is full.
 * The first error is kept in the parser and ends the chain, and the result is built from the
 * parser's state. Writing checks the whole data set first and only then hands text to the sink, so
 * refused data produces no output.
 */
#include "engine/files/touchstone.h"

#include "engine/numbers/number_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <system_error>

namespace bypass {

namespace {

// Multiplied by when angles are read and divided by when they are written, so both directions use
// the same constant.
constexpr double degreesToRadians = std::numbers::pi / 180;

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The tokens are views into `text` and last no longer than it does. Blanks at either end add no
// token, so a blank line gives an empty list.
std::vector<std::string_view> splitAtBlanks(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isBlank(text[i])) {
            ++i;
        }
        size_t start = i;
        while (i < text.size() && !isBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            tokens.push_back(text.substr(start, i - start));
        }
    }
    return tokens;
}

// Changes only a to z and leaves other bytes alone, so the result does not depend on the locale.
std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// A token shown in a message: cut short, and without bytes that would
// garble a terminal.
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

// Out of range is kept apart from not a number so that a well-formed but huge value gets a message
// of its own.
enum class NumberRead { Ok, NotANumber, OutOfRange };

// Touchstone numbers: an optional sign, digits with "." as the decimal point,
// an optional exponent. Words such as "inf" or "nan" are not numbers.
NumberRead readNumber(std::string_view token, double& value) {
    std::string_view digits = token;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1); // from_chars takes "-" but not "+"
        // Without this test "+-5" would pass as -5, since the "+" has just been removed.
        if (!digits.empty() && digits.front() == '-') {
            return NumberRead::NotANumber;
        }
    }
    std::string_view afterSign = digits;
    if (!afterSign.empty() && afterSign.front() == '-') {
        afterSign.remove_prefix(1);
    }
    // Demands a digit or a point after the sign, because from_chars itself would accept "inf" and
    // "nan".
    if (afterSign.empty() ||
        !((afterSign.front() >= '0' && afterSign.front() <= '9') || afterSign.front() == '.')) {
        return NumberRead::NotANumber;
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                        std::chars_format::general);
    // from_chars still moves `end` past the whole number when it does not fit. "1e999" is
    // therefore out of range, while "1e999x" falls through and is not a number.
    if (error == std::errc::result_out_of_range && end == digits.data() + digits.size()) {
        return NumberRead::OutOfRange;
    }
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return NumberRead::NotANumber;
    }
    return NumberRead::Ok;
}

// Like the two lookups after it, expects the word in upper case and returns nothing for an unknown
// one, so that optionLine() can try the next kind.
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

const char* const optionLineForm = "\"# <unit> <parameter> <format> R <resistance>\"";

// Takes one line at a time and builds the data, stopping at the first error.
class TouchstoneParser {
  public:
    explicit TouchstoneParser(int ports) {
        data_.ports = ports;
        // One frequency and a pair of numbers for each matrix entry: 1 + 2 * 1 = 3 for one port, 1
        // + 2 * 4 = 9 for two.
        valuesPerPoint_ = 1 + 2 * static_cast<size_t>(ports * ports);
    }

    // Returns false at the first error.
    bool line(std::string_view text) {
        // Counts comment lines and blank lines as well, so the number in a message matches the
        // line in the file.
        ++lineNumber_;
        if (lineNumber_ == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") {
            text.remove_prefix(3); // byte-order mark written by some editors
        }
        size_t comment = text.find('!');
        if (comment != std::string_view::npos) {
            text = text.substr(0, comment);
        }
        std::vector<std::string_view> tokens = splitAtBlanks(text);
        if (tokens.empty()) {
            return true;
        }
        if (tokens.front().front() == '#') {
            return optionLine(tokens);
        }
        if (tokens.front().front() == '[') {
            // Cut from the text and not from the token, because a keyword in brackets can contain
            // blanks.
            std::string_view keyword = text.substr(text.find('['));
            if (size_t close = keyword.find(']'); close != std::string_view::npos) {
                keyword = keyword.substr(0, close + 1);
            }
            return fail(lineNumber_, "unknown keyword " + quoted(keyword) +
                                         "; only Touchstone 1.x files are read, which have no "
                                         "[ ] keywords");
        }
        // A point is converted as soon as it is complete, so the unit and the format have to be
        // known before the first number.
        if (!optionSeen_) {
            return fail(lineNumber_, std::string("expected the option line ") + optionLineForm +
                                         " before the data");
        }
        return dataLine(tokens);
    }

    // Returns false when the file, now ended, is incomplete.
    bool finish() {
        // An unfinished point is reported before the other cases, with the line on which it
        // begins, as the missing numbers may belong to several lines.
        if (!pending_.empty()) {
            return fail(pendingLine_, "the file ends inside the frequency point that begins on "
                                      "this line: expected " +
                                          std::to_string(valuesPerPoint_) + " values, found " +
                                          std::to_string(pending_.size()));
        }
        // No line at all reached the parser. A file with nothing but comments has a line count
        // above 0 and gets the next message instead.
        if (lineNumber_ == 0) {
            return fail(0, std::string("the file is empty; expected the option line ") +
                               optionLineForm + " and data");
        }
        if (!optionSeen_) {
            return fail(lineNumber_,
                        std::string("the file ends without an option line ") + optionLineForm);
        }
        if (data_.frequencies.empty()) {
            return fail(lineNumber_, "the file has no data; expected at least one frequency point");
        }
        return true;
    }

    // A failure is recognised by its reason, so fail() must never be given an empty one.
    bool failed() const { return !reason_.empty(); }
    TouchstoneData& data() { return data_; }
    const std::string& reason() const { return reason_; }
    int errorLine() const { return errorLine_; }
    // For a failure outside the parser (reading the file, a line too long).
    bool failOnNextLine(std::string reason) { return fail(lineNumber_ + 1, std::move(reason)); }

  private:
    // Always returns false, so a caller can record the error and stop in one return statement.
    bool fail(int line, std::string reason) {
        errorLine_ = line;
        reason_ = std::move(reason);
        return false;
    }

    bool optionLine(const std::vector<std::string_view>& tokens) {
        if (optionSeen_) {
            return fail(lineNumber_, "a second option line; a file has only one");
        }
        optionSeen_ = true;
        std::vector<std::string_view> words = tokens;
        // Both "#HZ" and "# HZ" are accepted: in the second form the first word becomes empty and
        // is erased. A lone "#" leaves no words, and the options then keep their defaults.
        words.front().remove_prefix(1); // the '#', which may touch the first word
        if (words.front().empty()) {
            words.erase(words.begin());
        }
        bool unitSeen = false, parameterSeen = false, formatSeen = false, resistanceSeen = false;
        auto twice = [&](const char* what) {
            return fail(lineNumber_, std::string("the option line gives the ") + what + " twice");
        };
        TouchstoneOptions& options = data_.options;
        // The words may come in any order, and each kind may appear once. The index is also moved
        // by referenceResistances(), which consumes the numbers after R.
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string word = upperCase(words[i]);
            if (auto unit = unitFromWord(word)) {
                if (unitSeen) {
                    return twice("frequency unit");
                }
                unitSeen = true;
                options.unit = *unit;
            } else if (auto parameter = parameterFromWord(word)) {
                if (parameterSeen) {
                    return twice("parameter");
                }
                parameterSeen = true;
                options.parameter = *parameter;
            } else if (auto format = formatFromWord(word)) {
                if (formatSeen) {
                    return twice("format");
                }
                formatSeen = true;
                options.format = *format;
            } else if (word == "H" || word == "G") {
                return fail(lineNumber_, word +
                                             " parameters are not supported; expected S, Y or Z "
                                             "parameters, from which a part's impedance follows");
            } else if (word == "R") {
                if (resistanceSeen) {
                    return twice("reference resistance");
                }
                resistanceSeen = true;
                // `i` goes in by reference and comes back on the last number taken, so the loop's
                // own step lands on the next word.
                if (!referenceResistances(words, i)) {
                    return false;
                }
            } else {
                return fail(lineNumber_,
                            "unknown keyword " + quoted(words[i]) +
                                " on the option line; expected a frequency unit (HZ, KHZ, MHZ, "
                                "GHZ), a parameter (S, Y, Z), a format (RI, MA, DB) or R and "
                                "the reference resistance");
            }
        }
        return true;
    }

    // After "R" at words[at]: one resistance, or one per port when they are all
    // the same (some tools write the per-port form).
    bool referenceResistances(const std::vector<std::string_view>& words, size_t& at) {
        std::vector<double> resistances;
        // Takes at most one number per port. In a one-port file "R 50 50" therefore leaves the
        // second 50 to optionLine(), which refuses it as an unknown keyword.
        while (at + 1 < words.size() && resistances.size() < static_cast<size_t>(data_.ports)) {
            double value = 0;
            NumberRead read = readNumber(words[at + 1], value);
            if (read == NumberRead::NotANumber) {
                // Not an error yet: in "R 50 MHZ" the word after the number belongs to the option
                // loop.
                break;
            }
            if (read == NumberRead::OutOfRange) {
                return fail(lineNumber_, "the reference resistance " + quoted(words[at + 1]) +
                                             " is out of range");
            }
            resistances.push_back(value);
            ++at;
        }
        if (resistances.empty()) {
            return fail(lineNumber_, "expected the reference resistance in ohms after R, found " +
                                         (at + 1 < words.size() ? quoted(words[at + 1])
                                                                : std::string("the line's end")));
        }
        for (double r : resistances) {
            if (!(r > 0) || !std::isfinite(r)) {
                return fail(lineNumber_, "the reference resistance must be greater than 0");
            }
            // Compared exactly, so even a tiny difference between the ports is refused. What
            // remains is one value for all of them.
            if (r != resistances.front()) {
                return fail(lineNumber_,
                            "the ports have different reference resistances, which is not "
                            "supported; expected one reference resistance");
            }
        }
        data_.options.referenceResistance = resistances.front();
        return true;
    }

    // A line either continues the pending point, begins a new one, or belongs to the noise data.
    // Only in the last two cases is its first number a frequency, which is why the pending point
    // is handled first.
    bool dataLine(const std::vector<std::string_view>& tokens) {
        std::vector<double> numbers(tokens.size());
        for (size_t i = 0; i < tokens.size(); ++i) {
            NumberRead read = readNumber(tokens[i], numbers[i]);
            if (read == NumberRead::NotANumber) {
                return fail(lineNumber_, "expected a number, found " + quoted(tokens[i]));
            }
            if (read == NumberRead::OutOfRange) {
                return fail(lineNumber_, "the number " + quoted(tokens[i]) + " is out of range");
            }
        }
        if (!pending_.empty()) {
            return addToPoint(numbers);
        }
        // Adding 0 turns a written "-0" into 0.
        const double frequency = numbers.front() * frequencyUnitHertz(data_.options.unit) + 0.0;
        // Tests the number as written. A "-0" is not below 0 and passes.
        if (numbers.front() < 0) {
            return fail(lineNumber_, "the frequency " + quoted(tokens.front()) +
                                         " is negative; expected a frequency of 0 or more");
        }
        // The number can be finite and still overflow through the unit: 1e300 in GHz would be
        // 1e309 Hz.
        if (!std::isfinite(frequency)) {
            return fail(lineNumber_, "the frequency " + quoted(tokens.front()) + " is too large");
        }
        if (inNoiseData_) {
            return noiseLine(numbers, frequency, tokens.front());
        }
        if (!data_.frequencies.empty() && !(frequency > data_.frequencies.back())) {
            // In a two-port file, a frequency that does not increase begins the
            // noise parameters: five numbers a line.
            if (data_.ports == 2 && numbers.size() == noiseValuesPerLine) {
                // Never set back, so from here on each line with numbers is read as noise data and
                // no further point can be added.
                inNoiseData_ = true;
                return noiseLine(numbers, frequency, tokens.front());
            }
            return fail(lineNumber_, "the frequency " + quoted(tokens.front()) +
                                         " is not above the one before it; expected "
                                         "frequencies that increase from point to point");
        }
        // Remembered because the point may end several lines later, while messages about it name
        // the line where it begins.
        pendingLine_ = lineNumber_;
        pendingFrequency_ = frequency;
        return addToPoint(numbers);
    }

    // Adds a line's numbers to the pending point and converts it once it is full. For two ports,
    // lines of 3, 2, 2 and 2 numbers make the 9 values of one point.
    bool addToPoint(const std::vector<double>& numbers) {
        // A point has to end where a line ends: numbers beyond its last value are refused and not
        // carried into the next point.
        if (pending_.size() + numbers.size() > valuesPerPoint_) {
            std::string expected =
                data_.ports == 1
                    ? "expected 3 values for a one-port frequency point (the frequency and one "
                      "pair)"
                    : "expected 9 values for a two-port frequency point (the frequency and four "
                      "pairs: N11 N21 N12 N22)";
            std::string found =
                pending_.empty() ? ", found " + std::to_string(numbers.size()) + " on the line"
                                 : ", found " + std::to_string(pending_.size() + numbers.size()) +
                                       " from line " + std::to_string(pendingLine_) + " on";
            return fail(lineNumber_, expected + found);
        }
        pending_.insert(pending_.end(), numbers.begin(), numbers.end());
        if (pending_.size() < valuesPerPoint_) {
            return true; // continued on the next line
        }
        return completePoint();
    }

    bool completePoint() {
        // Checked before the point is stored, so the data never holds more than
        // touchstoneMaxPoints frequencies.
        if (data_.frequencies.size() == touchstoneMaxPoints) {
            return fail(pendingLine_,
                        "more than " + std::to_string(touchstoneMaxPoints) + " frequency points");
        }
        // Four entries are enough for the largest case, the two-by-two matrix of a two-port.
        std::complex<double> values[4];
        const size_t pairs = static_cast<size_t>(data_.ports * data_.ports);
        for (size_t k = 0; k < pairs; ++k) {
            // pending_[0] is the frequency, so pair k starts at 1 + 2k: the second pair is at 3
            // and 4.
            const double first = pending_[1 + 2 * k], second = pending_[2 + 2 * k];
            std::complex<double> value;
            switch (data_.options.format) {
            case TouchstoneFormat::RealImaginary:
                value = {first, second};
                break;
            case TouchstoneFormat::MagnitudeAngle:
            case TouchstoneFormat::DecibelAngle: {
                // Decibels are 20 times the base-10 logarithm of the magnitude: -20 dB gives 10^-1
                // = 0.1, and with an angle of 90 degrees the value is about 0 + 0.1i.
                const double magnitude = data_.options.format == TouchstoneFormat::DecibelAngle
                                             ? std::pow(10.0, first / 20)
                                             : first;
                const double angle = second * degreesToRadians;
                value = {magnitude * std::cos(angle), magnitude * std::sin(angle)};
                break;
            }
            }
            // Finite numbers can still give an infinite value, as 10000 dB would be a magnitude of
            // 1e500.
            if (!std::isfinite(value.real()) || !std::isfinite(value.imag())) {
                return fail(lineNumber_, "pair " + std::to_string(k + 1) +
                                             " of the frequency point is too large");
            }
            values[k] = value;
        }
        data_.frequencies.push_back(pendingFrequency_);
        // Pairs stay in the order of the file, so value k of point i is at i * ports * ports + k.
        // The writer uses the same order.
        data_.values.insert(data_.values.end(), values, values + pairs);
        // An empty pending_ is what tells dataLine() that the next line begins a new point.
        pending_.clear();
        return true;
    }

    bool noiseLine(const std::vector<double>& numbers, double frequency, std::string_view token) {
        if (numbers.size() != noiseValuesPerLine) {
            return fail(lineNumber_,
                        "expected 5 values on a noise-parameter line (frequency, minimum noise "
                        "figure, reflection magnitude and angle, noise resistance), found " +
                            std::to_string(numbers.size()));
        }
        // The first noise line has no predecessor to compare with. Its frequency may lie below
        // those of the data, as that is how the section is recognised.
        if (noiseLines_ > 0 && !(frequency > lastNoiseFrequency_)) {
            return fail(lineNumber_, "the noise-parameter frequency " + quoted(token) +
                                         " is not above the one before it");
        }
        ++noiseLines_;
        lastNoiseFrequency_ = frequency;
        return true; // noise parameters say nothing about the part's impedance
    }

    static constexpr size_t noiseValuesPerLine = 5;

    TouchstoneData data_;
    // The constructor replaces this default with the size that fits the number of ports.
    size_t valuesPerPoint_ = 3;
    int lineNumber_ = 0;
    bool optionSeen_ = false;
    std::vector<double> pending_; // numbers of a point not yet complete
    int pendingLine_ = 0;         // line on which that point begins
    double pendingFrequency_ = 0;
    bool inNoiseData_ = false;
    int noiseLines_ = 0;
    double lastNoiseFrequency_ = 0;
    std::string reason_;
    int errorLine_ = 0;
};

// Cuts a stream of bytes into lines ending at CR, LF or CR LF, and hands each
// to the parser as soon as it is complete.
class LineSplitter {
  public:
    // Keeps a reference, so the parser must outlive the splitter.
    explicit LineSplitter(TouchstoneParser& parser) : parser_(parser) {}

    // May be called with pieces cut at any byte. What follows the last line break is kept in
    // partial_ until a later piece, or finish(), completes it. Returns false once the parser has
    // failed, and the caller must then stop.
    bool feed(std::string_view bytes) {
        if (bytes.empty()) {
            return true;
        }
        size_t i = 0;
        // The previous piece ended in CR and its line was already delivered. A LF at the start of
        // this piece belongs to that same break and would otherwise count as an empty line.
        if (afterCarriageReturn_ && !bytes.empty() && bytes.front() == '\n') {
            i = 1;
        }
        afterCarriageReturn_ = false;
        while (i < bytes.size()) {
            size_t end = bytes.find_first_of("\r\n", i);
            std::string_view piece =
                bytes.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
            // Tested before the piece is appended, so partial_ never grows past the limit even
            // when a file has no line breaks at all.
            if (partial_.size() + piece.size() > touchstoneMaxLineLength) {
                return parser_.failOnNextLine("the line is longer than " +
                                              std::to_string(touchstoneMaxLineLength) +
                                              " characters");
            }
            if (end == std::string_view::npos) {
                partial_.append(piece);
                return true;
            }
            bool ok = true;
            // A line that lies wholly within this piece goes to the parser without being copied.
            if (partial_.empty()) {
                ok = parser_.line(piece);
            } else {
                partial_.append(piece);
                ok = parser_.line(partial_);
                partial_.clear();
            }
            if (!ok) {
                return false;
            }
            i = end + 1;
            if (bytes[end] == '\r') {
                // Whether a LF follows cannot be known yet, so the question is left to the next
                // call.
                if (i == bytes.size()) {
                    afterCarriageReturn_ = true;
                } else if (bytes[i] == '\n') {
                    ++i;
                }
            }
        }
        return true;
    }

    // Delivers a last line that has no line break, then lets the parser check that the file is
    // complete. Call it once, after the last piece, and only if no feed() failed, or a later error
    // could replace the first.
    bool finish() {
        if (!partial_.empty()) {
            std::string last = std::move(partial_);
            partial_.clear();
            if (!parser_.line(last)) {
                return false;
            }
        }
        return parser_.finish();
    }

  private:
    TouchstoneParser& parser_;
    std::string partial_;
    bool afterCarriageReturn_ = false;
};

std::string fileMessage(std::string_view name, int line, const std::string& reason) {
    std::string message = "Error in Touchstone file \"" + std::string(name) + "\"";
    if (line > 0) {
        message += ", line " + std::to_string(line);
    }
    return message + ": " + reason;
}

TouchstoneRead refusal(std::string_view name, int line, std::string reason) {
    TouchstoneRead read;
    read.errorLine = line;
    read.reason = std::move(reason);
    read.error = fileMessage(name, line, read.reason);
    return read;
}

// Moves the data out of the parser, so it can be called only once for each parser.
TouchstoneRead result(TouchstoneParser& parser, std::string_view name) {
    if (parser.failed()) {
        return refusal(name, parser.errorLine(), parser.reason());
    }
    TouchstoneRead read;
    read.data = std::move(parser.data());
    return read;
}

// A `ports` of 0 asks for the number to be taken from the name, and is replaced by it for the
// caller. Returns nothing when the number is usable, otherwise the finished refusal.
std::optional<TouchstoneRead> checkPorts(int& ports, std::string_view name) {
    if (ports == 0) {
        ports = touchstonePortsFromName(name);
        if (ports == 0) {
            return refusal(name, 0,
                           "cannot tell the number of ports: the name must end in .s1p or .s2p");
        }
    }
    if (ports != 1 && ports != 2) {
        return refusal(name, 0, "only one-port and two-port files are read");
    }
    return std::nullopt;
}

// Owns the descriptor and closes it on every way out of the function. Copying is deleted because
// two owners would close the same number twice. A negative value from a failed open is held but
// not closed.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

// ---- writing ----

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
    // Reached only by a value outside the enumerators; the same holds for the fallback in the
    // other switches of this kind.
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

// The pair of numbers written for a value in the given format.
struct WrittenPair {
    double first;
    double second;
};

// The inverse of the conversion in completePoint(): a value of 0.1i becomes 0.1 and 90 degrees, or
// -20 dB and 90 degrees. Angles come out between -180 and 180.
WrittenPair pairFor(std::complex<double> value, TouchstoneFormat format) {
    if (format == TouchstoneFormat::RealImaginary) {
        return {value.real(), value.imag()};
    }
    const double magnitude = std::abs(value);
    const double angle = std::atan2(value.imag(), value.real()) / degreesToRadians;
    if (format == TouchstoneFormat::MagnitudeAngle) {
        return {magnitude, angle};
    }
    // A magnitude of 0 gives minus infinity here, which checkWritable() finds and refuses before
    // anything is written.
    return {20 * std::log10(magnitude), angle};
}

// Returns the reason why the data cannot be written, or an empty string. The writer indexes the
// values without further checks and relies on the size test made here.
std::string checkWritable(const TouchstoneData& data) {
    if (data.ports != 1 && data.ports != 2) {
        return "only one-port and two-port files can be written";
    }
    // One value for each matrix entry: 1 for one port, 4 for two.
    const size_t perPoint = static_cast<size_t>(data.ports * data.ports);
    if (data.values.size() != data.frequencies.size() * perPoint) {
        return "the number of values does not match the number of frequencies";
    }
    if (data.frequencies.empty()) {
        return "there are no frequency points to write";
    }
    const double r = data.options.referenceResistance;
    if (!(r > 0) || !std::isfinite(r)) {
        return "the reference resistance must be a number greater than 0";
    }
    const double unit = frequencyUnitHertz(data.options.unit);
    double previous = 0;
    for (size_t i = 0; i < data.frequencies.size(); ++i) {
        const double f = data.frequencies[i];
        if (!std::isfinite(f) || f < 0) {
            return "frequency " + shortestPlainNumberText(f) + " Hz cannot be written";
        }
        // Compared as a reader will see them: written in the unit, read back.
        const double readBack = (f / unit) * unit;
        if (!std::isfinite(readBack)) {
            return "frequency " + shortestPlainNumberText(f) + " Hz cannot be written";
        }
        // Two different frequencies can become equal through the rounding of the division and
        // multiplication, and the reader would then refuse the file.
        if (i > 0 && !(readBack > previous)) {
            return "the frequencies do not increase at " + shortestPlainNumberText(f) + " Hz";
        }
        previous = readBack;
        for (size_t k = 0; k < perPoint; ++k) {
            const std::complex<double> value = data.values[i * perPoint + k];
            // The written pair is tested as well as the value, since a finite value can have a
            // pair that is not finite, such as 0 in decibels.
            WrittenPair pair = pairFor(value, data.options.format);
            if (!std::isfinite(value.real()) || !std::isfinite(value.imag()) ||
                !std::isfinite(pair.first) || !std::isfinite(pair.second)) {
                return "the value at " + shortestPlainNumberText(f) +
                       " Hz cannot be written in this format";
            }
        }
    }
    return "";
}

// Header text as comment lines: one per line of the text, without control
// characters (tabs become blanks).
void writeHeader(std::string_view text, const TextSink& sink) {
    size_t start = 0;
    while (true) {
        size_t end = text.find_first_of("\r\n", start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string clean = "!";
        // An empty line of the text is written as a bare "!" without a trailing blank.
        if (!line.empty()) {
            clean += ' ';
        }
        bool inCharacter = false; // within the bytes of one non-ASCII character
        for (char c : line) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                // Touchstone files are ASCII: one "?" for each other character.
                if (u >= 0xC0 || !inCharacter) {
                    // A byte from 0xC0 up begins a new character, and those from 0x80 to 0xBF
                    // continue one. The two bytes C3 A9 thus give a single "?", and a continuation
                    // byte on its own gives one too.
                    clean += '?';
                }
                inCharacter = true;
                continue;
            }
            inCharacter = false;
            if (c == '\t') {
                clean += ' ';
            } else if (u >= 0x20 && u != 0x7F) {
                clean += c;
            }
        }
        clean += "\r\n";
        sink(clean);
        // An empty text also ends here, after one bare "!" line has been written.
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
        // CR LF counts as one break, so it does not put an empty comment line between two lines.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
        if (start == text.size()) {
            return; // a line break at the end adds no empty line
        }
    }
}

} // namespace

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

// Looks only at the last four characters, in either case: "part.S2P" gives 2, and a name with
// another ending gives 0.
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

TouchstoneRead readTouchstoneText(std::string_view text, int ports, std::string_view name) {
    if (auto refused = checkPorts(ports, name)) {
        return std::move(*refused);
    }
    TouchstoneParser parser(ports);
    LineSplitter lines(parser);
    // finish() is skipped after a failure, so that its complaint about an incomplete file cannot
    // replace the first error.
    if (lines.feed(text)) {
        lines.finish();
    }
    return result(parser, name);
}

// Opens the file once and does the type check and the reading on that same descriptor, so both
// concern the same file even if the path is replaced meanwhile. Data parsed before a read error is
// dropped.
TouchstoneRead readTouchstoneFile(const std::string& path, int ports) {
    if (auto refused = checkPorts(ports, path)) {
        return std::move(*refused);
    }
    // Non-blocking, so that a FIFO or a device cannot hold the program up
    // before it is seen not to be a regular file.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        return refusal(path, 0, std::string("cannot open it: ") + std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return refusal(path, 0, std::string("cannot read it: ") + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return refusal(path, 0, "it is not a regular file");
    }
    TouchstoneParser parser(ports);
    LineSplitter lines(parser);
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(file.get(), buffer, sizeof buffer);
        if (got < 0) {
            // A signal interrupted the call before any byte was read, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            return refusal(path, 0, std::string("cannot read it: ") + std::strerror(errno));
        }
        if (got == 0) {
            // The return value is not needed: a failure stays in the parser, where result() finds
            // it.
            lines.finish();
            break;
        }
        if (!lines.feed(std::string_view(buffer, static_cast<size_t>(got)))) {
            break; // the first error ends the reading
        }
    }
    return result(parser, path);
}

// Returns an empty string on success, otherwise the reason, in which case the sink was never
// called. The header lines come first, then the option line, then one line for each point.
std::string writeTouchstone(const TouchstoneData& data, const std::vector<std::string>& headerTexts,
                            const TextSink& sink) {
    std::string problem = checkWritable(data);
    if (!problem.empty()) {
        return problem;
    }
    for (const std::string& text : headerTexts) {
        writeHeader(text, sink);
    }
    sink(std::string("# ") + unitWord(data.options.unit) + " " +
         parameterWord(data.options.parameter) + " " + formatWord(data.options.format) + " R " +
         shortestPlainNumberText(data.options.referenceResistance) + "\r\n");
    const double unit = frequencyUnitHertz(data.options.unit);
    const size_t perPoint = static_cast<size_t>(data.ports * data.ports);
    std::string line;
    for (size_t i = 0; i < data.frequencies.size(); ++i) {
        // Divided by the unit because the frequencies are held in hertz: 2.5e9 Hz with the unit
        // GHz is written as 2.5.
        line = shortestPlainNumberText(data.frequencies[i] / unit);
        for (size_t k = 0; k < perPoint; ++k) {
            WrittenPair pair = pairFor(data.values[i * perPoint + k], data.options.format);
            line += ' ';
            // Written with 15 significant digits, so a value read back can differ from the
            // original in its last bits.
            line += significantNumberText(pair.first, 15);
            line += ' ';
            line += significantNumberText(pair.second, 15);
        }
        // All values of a point stay on one line, 9 numbers for two ports, so the reader needs no
        // continuation lines for them.
        line += "\r\n";
        sink(line);
    }
    return "";
}

std::string writeImpedanceTouchstone(std::span<const ImpedancePoint> points,
                                     const std::vector<std::string>& headerTexts,
                                     const TextSink& sink) {
    TouchstoneData data;
    data.ports = 1;
    // Plain ohms need no conversion with a reference of 1 ohm, and the real and imaginary format
    // stores them directly. A point of 0 ohm can be written this way too, which decibels would not
    // allow.
    data.options = {FrequencyUnit::Hz, TouchstoneParameter::Z, TouchstoneFormat::RealImaginary, 1};
    data.frequencies.reserve(points.size());
    data.values.reserve(points.size());
    for (const ImpedancePoint& point : points) {
        data.frequencies.push_back(point.frequencyHz);
        // normalised to 1 ohm: ohms as they are
        data.values.emplace_back(point.impedance.realOhms, point.impedance.imaginaryOhms);
    }
    return writeTouchstone(data, headerTexts, sink);
}

TouchstoneText touchstoneText(const TouchstoneData& data,
                              const std::vector<std::string>& headerTexts) {
    TouchstoneText written;
    // The sink appends to the text in the result. If the data is refused, the text stays empty, as
    // the check runs before the first piece.
    written.error =
        writeTouchstone(data, headerTexts, [&](std::string_view piece) { written.text += piece; });
    return written;
}

} // namespace bypass
