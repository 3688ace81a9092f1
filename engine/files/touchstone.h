// Touchstone 1.x network-parameter files (.s1p, .s2p): reading them, streamed
// from a file or from text, and writing them into a text sink.
//
// A file holds comment lines ("!" to the end of a line), one option line
// "# <unit> <parameter> <format> R <resistance>" before any data, then one
// frequency point per line: the frequency and the network parameters as pairs
// of numbers. The option line's fields may stand in any order, in any case;
// a missing field takes its Touchstone default (GHZ S MA R 50).
#pragma once

#include "engine/files/file_problem.h"
#include "engine/sweep/impedance_point.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

enum class FrequencyUnit { Hz, kHz, MHz, GHz };
// H and G parameters exist in Touchstone but say nothing about a capacitor's
// impedance here, so the reader refuses them.
enum class TouchstoneParameter { S, Y, Z };
enum class TouchstoneFormat {
    RealImaginary,  // RI: real part, imaginary part
    MagnitudeAngle, // MA: magnitude, angle in degrees
    DecibelAngle,   // DB: 20 log10 of the magnitude, angle in degrees
};

struct TouchstoneOptions {
    FrequencyUnit unit = FrequencyUnit::GHz;
    TouchstoneParameter parameter = TouchstoneParameter::S;
    TouchstoneFormat format = TouchstoneFormat::MagnitudeAngle;
    double referenceResistance = 50; // ohms
};

double frequencyUnitHertz(FrequencyUnit unit); // 1, 1e3, 1e6 or 1e9

struct TouchstoneData {
    int ports = 1; // 1 or 2
    TouchstoneOptions options;
    std::vector<double> frequencies; // hertz, strictly increasing, not negative
    // ports x ports values per frequency, in the file's order: N11 for one
    // port; N11 N21 N12 N22 for two. Z and Y stay as the file has them,
    // normalised to the reference resistance (z = Z / R, y = Y x R).
    std::vector<std::complex<double>> values;

    size_t pointCount() const { return frequencies.size(); }
    // Row and column counted from 1.
    std::complex<double> value(size_t point, int row, int column) const {
        return values[point * static_cast<size_t>(ports * ports) +
                      static_cast<size_t>((column - 1) * ports + (row - 1))];
    }
};

struct TouchstoneRead {
    TouchstoneData data;
    // Nothing on success. Otherwise the file, the line and the reason, shown
    // as: Error in Touchstone file "x.s2p", line 7: ...
    std::optional<FileProblem> problem;
};

// A file holds at most this many frequency points.
inline constexpr size_t touchstoneMaxPoints = 1000000;
// A line may be at most this long (comments included).
inline constexpr size_t touchstoneMaxLineLength = 1 << 20;

// 1 for a name ending in .s1p, 2 for .s2p (any case), 0 otherwise.
int touchstonePortsFromName(std::string_view path);

// Reads a regular file (anything else is refused before it is read), streamed
// line by line, stopping at the first error. ports is 1 or 2, or 0 to take
// it from the name's extension.
TouchstoneRead readTouchstoneFile(const std::string& path, int ports = 0);

// The same reading from text held in memory; name stands for the file in
// messages.
TouchstoneRead readTouchstoneText(std::string_view text, int ports, std::string_view name);

// Receives the written text piece by piece.
using TextSink = std::function<void(std::string_view)>;

// Writes comment lines, the option line and the data, with CR LF line ends.
// Each header text becomes one or more "!" lines (split at its line breaks,
// tabs made blanks, other control characters left out, and since Touchstone
// files are ASCII, "?" for each UTF-8 character beyond it). Frequencies are
// written in the data's unit in the shortest form that reads back to the same
// number; network values with 15 significant digits; "." is the decimal point
// whatever the locale. Returns an empty text, or why nothing was written
// (values that are not finite, frequencies not increasing, a zero magnitude
// in DB format); the sink is not called then.
std::string writeTouchstone(const TouchstoneData& data, const std::vector<std::string>& headerTexts,
                            const TextSink& sink);

// A one-port impedance file, "# HZ Z RI R 1", so the values are in ohms.
std::string writeImpedanceTouchstone(std::span<const ImpedancePoint> points,
                                     const std::vector<std::string>& headerTexts,
                                     const TextSink& sink);

// The written text, or the reason nothing could be written.
struct TouchstoneText {
    std::string text;
    std::string error;
};
TouchstoneText touchstoneText(const TouchstoneData& data,
                              const std::vector<std::string>& headerTexts);

} // namespace bypass
