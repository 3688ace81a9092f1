/*
 * Writes network data as Touchstone text, piece by piece, into a sink the caller supplies. All
 * checks run over the whole data set before the first piece goes out, so refused data produces no
 * output and the returned string holds the reason. Accepted data is written as header comments,
 * one option line and then one line per frequency. The impedance writer and the in-memory writer
 * both go through writeTouchstone and so keep the same rules.
 */
#include "engine/files/touchstone.h"

#include "engine/files/touchstone_words.h"
#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

namespace {

// The pair of numbers written for a value in the given format.
struct WrittenPair {
    // Real part, magnitude or decibels, depending on the format.
    double first;
    // Imaginary part, or the angle in degrees.
    double second;
};

// For example 0+0.1i becomes 0 and 0.1 as real and imaginary parts, 0.1 and 90 as magnitude and
// angle, and -20 and 90 in decibels. A value of 0 has no finite decibel figure: log10 gives minus
// infinity, which checkWritable relies on to refuse it.
WrittenPair pairFor(std::complex<double> value, TouchstoneFormat format) {
    if (format == TouchstoneFormat::RealImaginary) {
        return {value.real(), value.imag()};
    }
    const double magnitude = std::abs(value);
    const double angle = std::atan2(value.imag(), value.real()) / degreesToRadians;
    if (format == TouchstoneFormat::MagnitudeAngle) {
        return {magnitude, angle};
    }
    return {20 * std::log10(magnitude), angle};
}

// Returns an empty string when everything can be written, otherwise the first problem found.
std::string checkWritable(const TouchstoneData& data) {
    if (data.ports != 1 && data.ports != 2) {
        return "only one-port and two-port files can be written";
    }
    // A two-port point has 4 values, so 10 frequencies need exactly 40. The loop below indexes
    // values on the strength of this check.
    const size_t perPoint = static_cast<size_t>(data.ports * data.ports);
    if (data.values.size() != data.frequencies.size() * perPoint) {
        return "the number of values does not match the number of frequencies";
    }
    if (data.frequencies.empty()) {
        return "there are no frequency points to write";
    }
    const double r = data.options.referenceResistance;
    // Written as a negated comparison so that NaN, which is not greater than anything, is refused
    // too.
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
        // Two frequencies that differ in hertz can round to the same number after the division, so
        // the comparison uses the rounded values. The first point has no predecessor and may be 0.
        if (i > 0 && !(readBack > previous)) {
            return "the frequencies do not increase at " + shortestPlainNumberText(f) + " Hz";
        }
        previous = readBack;
        for (size_t k = 0; k < perPoint; ++k) {
            const std::complex<double> value = data.values[i * perPoint + k];
            // Both the value and its written pair are tested, because a finite value can still
            // give an infinite pair, as 0 does in decibels.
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
        // Any of CR, LF or CR LF ends a line, so header text from any platform splits alike. Empty
        // text still passes through once and gives a lone "!".
        size_t end = text.find_first_of("\r\n", start);
        std::string_view line = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        std::string clean = "!";
        if (!line.empty()) {
            clean += ' ';
        }
        bool inCharacter = false; // within the bytes of one non-ASCII character
        for (char c : line) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u >= 0x80) {
                // Touchstone files are ASCII: one "?" for each other character.
                if (u >= 0xC0 || !inCharacter) {
                    clean += '?';
                }
                inCharacter = true;
                continue;
            }
            inCharacter = false;
            if (c == '\t') {
                clean += ' ';
            } else if (u >= 0x20 && u != 0x7F) {
                // Control characters other than the tab are dropped without a replacement.
                clean += c;
            }
        }
        clean += "\r\n";
        sink(clean);
        if (end == std::string_view::npos) {
            return;
        }
        start = end + 1;
        // Skips the LF of a CR LF pair, which would otherwise count as a second break and add an
        // empty comment line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;
        }
        if (start == text.size()) {
            return; // a line break at the end adds no empty line
        }
    }
}

} // namespace

// Returns an empty string on success. The sink is first called after the checks have passed, and
// it gets whole lines ending in CR LF.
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
        // Frequencies are held in hertz and divided by the unit named in the option line: 1.5e6 Hz
        // is written as 1.5 under MHZ.
        line = shortestPlainNumberText(data.frequencies[i] / unit);
        for (size_t k = 0; k < perPoint; ++k) {
            // Values go out in the order they are stored, so a two-port caller must already have
            // them in file order.
            WrittenPair pair = pairFor(data.values[i * perPoint + k], data.options.format);
            line += ' ';
            line += significantNumberText(pair.first, 15);
            line += ' ';
            line += significantNumberText(pair.second, 15);
        }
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
    // Z parameters are written relative to the reference resistance. With a reference of 1 the
    // stored numbers are plain ohms, and hertz with real and imaginary parts needs no conversion
    // either.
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
    // The sink appends to the text, so after a refusal the text is still empty and only the error
    // is set.
    written.error =
        writeTouchstone(data, headerTexts, [&](std::string_view piece) { written.text += piece; });
    return written;
}

} // namespace bypass
