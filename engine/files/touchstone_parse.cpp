/*
 * Turns Touchstone text, handed over one line at a time, into frequency points of complex network
 * values. A TouchstoneParse carries all state between calls: startTouchstoneParse sizes a point
 * from the port count, parseTouchstoneLine takes the lines in order, and finishTouchstoneParse
 * checks what can only be known at the end. The option line must come before the data, because its
 * unit and format convert the numbers as they are read. A point's numbers gather in a pending
 * list, possibly over several lines, and move into the data only once the point is complete.
 * Failures record a line and a reason and return false up the call chain.
 */
#include "engine/files/touchstone_parse.h"

#include "engine/files/line_words.h"
#include "engine/files/touchstone_words.h"

#include <cmath>
#include <complex>

namespace bypass {

namespace {

const char* const optionLineForm = "\"# <unit> <parameter> <format> R <resistance>\"";

// In a two-port file, noise parameters may follow the data: five numbers a line.
constexpr size_t noiseValuesPerLine = 5;

// After "R" at words[at]: one resistance, or one per port when they are all
// the same (some tools write the per-port form).
bool referenceResistances(TouchstoneParse& parse, const std::vector<std::string_view>& words,
                          size_t& at) {
    // at moves forward with each number taken, so the caller's loop resumes after the last
    // resistance. With two ports, "R 50 50" takes both numbers. With one port the loop stops after
    // the first, and optionLine then refuses the second as an unknown keyword.
    std::vector<double> resistances;
    while (at + 1 < words.size() && resistances.size() < static_cast<size_t>(parse.data.ports)) {
        double value = 0;
        NumberRead read = readNumber(words[at + 1], value);
        // A word that is not a number may be the next field, as in "R 50 MHZ", so it is left for
        // optionLine. It is an error only if no resistance came before it.
        if (read == NumberRead::NotANumber) {
            break;
        }
        if (read == NumberRead::OutOfRange) {
            return failTouchstoneParse(parse, parse.lineNumber,
                                       "the reference resistance " + quoted(words[at + 1]) +
                                           " is out of range");
        }
        resistances.push_back(value);
        ++at;
    }
    if (resistances.empty()) {
        return failTouchstoneParse(
            parse, parse.lineNumber,
            "expected the reference resistance in ohms after R, found " +
                (at + 1 < words.size() ? quoted(words[at + 1]) : std::string("the line's end")));
    }
    // Written as !(r > 0) so that a NaN is refused along with zero and negative values.
    for (double r : resistances) {
        if (!(r > 0) || !std::isfinite(r)) {
            return failTouchstoneParse(parse, parse.lineNumber,
                                       "the reference resistance must be greater than 0");
        }
        if (r != resistances.front()) {
            return failTouchstoneParse(
                parse, parse.lineNumber,
                "the ports have different reference resistances, which is not "
                "supported; expected one reference resistance");
        }
    }
    parse.data.options.referenceResistance = resistances.front();
    return true;
}

// Fields are recognised by what each word is, not by where it stands. Each kind may appear once,
// and a field that is missing keeps the default already in parse.data.options.
bool optionLine(TouchstoneParse& parse, const std::vector<std::string_view>& tokens) {
    if (parse.optionSeen) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "a second option line; a file has only one");
    }
    parse.optionSeen = true;
    std::vector<std::string_view> words = tokens;
    // "#HZ" becomes "HZ", while a lone "#" leaves an empty word that is dropped. A line holding
    // nothing but "#" therefore ends with no words, skips the loop and is accepted with all
    // defaults.
    words.front().remove_prefix(1); // the '#', which may touch the first word
    if (words.front().empty()) {
        words.erase(words.begin());
    }
    bool unitSeen = false, parameterSeen = false, formatSeen = false, resistanceSeen = false;
    auto twice = [&](const char* what) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   std::string("the option line gives the ") + what + " twice");
    };
    TouchstoneOptions& options = parse.data.options;
    for (size_t i = 0; i < words.size(); ++i) {
        // Upper case serves the matching; the unknown-keyword message quotes words[i] as the file
        // has it.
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
            return failTouchstoneParse(parse, parse.lineNumber,
                                       word + " parameters are not supported; expected S, Y or Z "
                                              "parameters, from which a part's impedance follows");
        } else if (word == "R") {
            if (resistanceSeen) {
                return twice("reference resistance");
            }
            resistanceSeen = true;
            // i is passed by reference and comes back on the last resistance, so the loop's ++i
            // goes to the word after it.
            if (!referenceResistances(parse, words, i)) {
                return false;
            }
        } else {
            return failTouchstoneParse(
                parse, parse.lineNumber,
                "unknown keyword " + quoted(words[i]) +
                    " on the option line; expected a frequency unit (HZ, KHZ, MHZ, "
                    "GHZ), a parameter (S, Y, Z), a format (RI, MA, DB) or R and "
                    "the reference resistance");
        }
    }
    return true;
}

// Checks a noise line and counts it, but stores none of its values. A noise line must be complete
// in itself, unlike a data point, which may continue on further lines. The first one has no
// earlier noise frequency to be compared with.
bool noiseLine(TouchstoneParse& parse, const std::vector<double>& numbers, double frequency,
               std::string_view token) {
    if (numbers.size() != noiseValuesPerLine) {
        return failTouchstoneParse(
            parse, parse.lineNumber,
            "expected 5 values on a noise-parameter line (frequency, minimum noise "
            "figure, reflection magnitude and angle, noise resistance), found " +
                std::to_string(numbers.size()));
    }
    if (parse.noiseLines > 0 && !(frequency > parse.lastNoiseFrequency)) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "the noise-parameter frequency " + quoted(token) +
                                       " is not above the one before it");
    }
    ++parse.noiseLines;
    parse.lastNoiseFrequency = frequency;
    return true; // noise parameters say nothing about the part's impedance
}

// Expects pending to hold exactly valuesPerPoint numbers. pending[0] is the frequency as written,
// in the file's unit; the value stored is pendingFrequency, already in hertz.
bool completePoint(TouchstoneParse& parse) {
    if (parse.data.frequencies.size() == touchstoneMaxPoints) {
        return failTouchstoneParse(parse, parse.pendingLine,
                                   "more than " + std::to_string(touchstoneMaxPoints) +
                                       " frequency points");
    }
    std::complex<double> values[4];
    const size_t pairs = static_cast<size_t>(parse.data.ports * parse.data.ports);
    for (size_t k = 0; k < pairs; ++k) {
        // Index 0 is the frequency, so pair k begins at 1 + 2k: for k = 1 these are pending[3] and
        // pending[4].
        const double first = parse.pending[1 + 2 * k], second = parse.pending[2 + 2 * k];
        std::complex<double> value;
        switch (parse.data.options.format) {
        case TouchstoneFormat::RealImaginary:
            value = {first, second};
            break;
        case TouchstoneFormat::MagnitudeAngle:
        case TouchstoneFormat::DecibelAngle: {
            // In DB format -20 gives 10^(-20/20) = 0.1. A very large figure such as 10000
            // overflows to infinity, which the finite check below catches.
            const double magnitude = parse.data.options.format == TouchstoneFormat::DecibelAngle
                                         ? std::pow(10.0, first / 20)
                                         : first;
            const double angle = second * degreesToRadians;
            value = {magnitude * std::cos(angle), magnitude * std::sin(angle)};
            break;
        }
        }
        if (!std::isfinite(value.real()) || !std::isfinite(value.imag())) {
            return failTouchstoneParse(parse, parse.lineNumber,
                                       "pair " + std::to_string(k + 1) +
                                           " of the frequency point is too large");
        }
        values[k] = value;
    }
    // Both vectors grow only after every pair has passed, so values always holds ports x ports
    // entries per frequency, as TouchstoneData::value() needs for its indexing.
    parse.data.frequencies.push_back(parse.pendingFrequency);
    parse.data.values.insert(parse.data.values.end(), values, values + pairs);
    // An empty pending list is what tells dataLine that the next line begins a new point.
    parse.pending.clear();
    return true;
}

// Collects a point over as many lines as it takes, but a line may not run past the point's end.
// For two ports, lines of 3, 2, 2 and 2 numbers make up the 9; with 5 pending, a line of 5 more
// would make 10 and is refused.
bool addToPoint(TouchstoneParse& parse, const std::vector<double>& numbers) {
    if (parse.pending.size() + numbers.size() > parse.valuesPerPoint) {
        std::string expected =
            parse.data.ports == 1
                ? "expected 3 values for a one-port frequency point (the frequency and one "
                  "pair)"
                : "expected 9 values for a two-port frequency point (the frequency and four "
                  "pairs: N11 N21 N12 N22)";
        std::string found = parse.pending.empty()
                                ? ", found " + std::to_string(numbers.size()) + " on the line"
                                : ", found " +
                                      std::to_string(parse.pending.size() + numbers.size()) +
                                      " from line " + std::to_string(parse.pendingLine) + " on";
        return failTouchstoneParse(parse, parse.lineNumber, expected + found);
    }
    parse.pending.insert(parse.pending.end(), numbers.begin(), numbers.end());
    if (parse.pending.size() < parse.valuesPerPoint) {
        return true; // continued on the next line
    }
    return completePoint(parse);
}

// Tokens must not be empty, since the first number is read without a check. All of them are
// converted before any is used, so a bad number stops the line before it changes the pending
// point.
bool dataLine(TouchstoneParse& parse, const std::vector<std::string_view>& tokens) {
    std::vector<double> numbers(tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        NumberRead read = readNumber(tokens[i], numbers[i]);
        if (read == NumberRead::NotANumber) {
            return failTouchstoneParse(parse, parse.lineNumber,
                                       "expected a number, found " + quoted(tokens[i]));
        }
        if (read == NumberRead::OutOfRange) {
            return failTouchstoneParse(parse, parse.lineNumber,
                                       "the number " + quoted(tokens[i]) + " is out of range");
        }
    }
    // This comes before the frequency checks because a continuation line starts with a network
    // value, which may well be negative or smaller than the last frequency.
    if (!parse.pending.empty()) {
        return addToPoint(parse, numbers);
    }
    // Adding 0 turns a written "-0" into 0.
    const double frequency = numbers.front() * frequencyUnitHertz(parse.data.options.unit) + 0.0;
    if (numbers.front() < 0) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "the frequency " + quoted(tokens.front()) +
                                       " is negative; expected a frequency of 0 or more");
    }
    // A number that is finite as written can still overflow when scaled: 1e300 in GHz would be
    // 1e309 Hz, beyond a double.
    if (!std::isfinite(frequency)) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "the frequency " + quoted(tokens.front()) + " is too large");
    }
    // Once noise data has begun there is no way back: later lines are noise lines even if their
    // frequency rises above the last data point.
    if (parse.inNoiseData) {
        return noiseLine(parse, numbers, frequency, tokens.front());
    }
    // A repeated frequency counts as not increasing. If two-port data ends at 6 GHz, a five-number
    // line starting with 2 switches to noise; one starting with 7 begins an ordinary point that
    // needs four more numbers.
    if (!parse.data.frequencies.empty() && !(frequency > parse.data.frequencies.back())) {
        // In a two-port file, a frequency that does not increase begins the
        // noise parameters: five numbers a line.
        if (parse.data.ports == 2 && numbers.size() == noiseValuesPerLine) {
            parse.inNoiseData = true;
            return noiseLine(parse, numbers, frequency, tokens.front());
        }
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "the frequency " + quoted(tokens.front()) +
                                       " is not above the one before it; expected "
                                       "frequencies that increase from point to point");
    }
    // Kept from the point's first line, so that errors found on later lines or at the end can say
    // where the point began.
    parse.pendingLine = parse.lineNumber;
    parse.pendingFrequency = frequency;
    return addToPoint(parse, numbers);
}

} // namespace

// ports must be 1 or 2 here, as completePoint has room for four pairs. A point then takes 1 + 2 x
// 1 = 3 numbers, or 1 + 2 x 4 = 9.
TouchstoneParse startTouchstoneParse(int ports) {
    TouchstoneParse parse;
    parse.data.ports = ports;
    parse.valuesPerPoint = 1 + 2 * static_cast<size_t>(ports * ports);
    return parse;
}

// The constant false lets callers fail with a single return statement. A second call would
// overwrite the first reason, so parsing has to stop at the first false.
bool failTouchstoneParse(TouchstoneParse& parse, std::int64_t line, std::string reason) {
    parse.errorLine = line;
    parse.reason = std::move(reason);
    return false;
}

// Lines are numbered from 1. The number is recorded even for blank and comment lines, which lets
// finishTouchstoneParse tell an empty file from one without an option line.
bool parseTouchstoneLine(TouchstoneParse& parse, std::string_view text, std::int64_t lineNumber) {
    parse.lineNumber = lineNumber;
    // Left in place, the mark would be part of the first word, and a "#" behind it would not be
    // recognised.
    if (parse.lineNumber == 1 && text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // byte-order mark written by some editors
    }
    size_t comment = text.find('!');
    if (comment != std::string_view::npos) {
        text = text.substr(0, comment);
    }
    std::vector<std::string_view> tokens = wordsBetween(text, touchstoneBlanks);
    if (tokens.empty()) {
        return true;
    }
    if (tokens.front().front() == '#') {
        return optionLine(parse, tokens);
    }
    if (tokens.front().front() == '[') {
        // Taken from the text rather than the first token because a bracketed keyword can contain
        // blanks. The message then quotes it up to its "]", or the rest of the line if there is
        // none.
        std::string_view keyword = text.substr(text.find('['));
        if (size_t close = keyword.find(']'); close != std::string_view::npos) {
            keyword = keyword.substr(0, close + 1);
        }
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "unknown keyword " + quoted(keyword) +
                                       "; only Touchstone 1.x files are read, which have no "
                                       "[ ] keywords");
    }
    if (!parse.optionSeen) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   std::string("expected the option line ") + optionLineForm +
                                       " before the data");
    }
    return dataLine(parse, tokens);
}

// To be called once, after the last line was accepted. The checks run from the most specific to
// the most general, and an unfinished point is reported at the line where it began.
bool finishTouchstoneParse(TouchstoneParse& parse) {
    if (!parse.pending.empty()) {
        return failTouchstoneParse(parse, parse.pendingLine,
                                   "the file ends inside the frequency point that begins on "
                                   "this line: expected " +
                                       std::to_string(parse.valuesPerPoint) + " values, found " +
                                       std::to_string(parse.pending.size()));
    }
    // Zero means that no line was ever parsed, so the error has no line to point to and carries 0.
    if (parse.lineNumber == 0) {
        return failTouchstoneParse(parse, 0,
                                   std::string("the file is empty; expected the option line ") +
                                       optionLineForm + " and data");
    }
    if (!parse.optionSeen) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   std::string("the file ends without an option line ") +
                                       optionLineForm);
    }
    if (parse.data.frequencies.empty()) {
        return failTouchstoneParse(parse, parse.lineNumber,
                                   "the file has no data; expected at least one frequency point");
    }
    return true;
}

} // namespace bypass
