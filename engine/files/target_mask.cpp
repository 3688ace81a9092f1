/*
 * Reads a target impedance curve from CSV lines and evaluates it at a frequency. A file and a text
 * in memory go through the same line loop, which checks each point before storing it. Evaluation
 * relies on those checks: it takes logarithms and divides by the distance between neighbours, so
 * the values must be above 0 and the frequencies strictly rising. A mask filled by hand has to
 * keep the same rules.
 */
#include "engine/files/target_mask.h"

#include "engine/files/file_problem.h"
#include "engine/files/list_file.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace bypass {

// Between two points the curve is a straight line on log-log axes. With (1e3, 0.1) and (1e5,
// 0.001), 1e4 Hz has the share log(10)/log(100) = 0.5 and gives 0.1 * 0.01^0.5 = 0.01 ohm. A mask
// without points gives 0.
double TargetMask::at(double hertz) const {
    if (points.empty()) {
        return 0;
    }
    if (hertz <= points.front().first) {
        return points.front().second;
    }
    if (hertz >= points.back().first) {
        return points.back().second;
    }
    // Needs no bound check: hertz is below the last frequency here, so the loop stops at the last
    // point at the latest.
    size_t upper = 1;
    while (points[upper].first < hertz) {
        ++upper;
    }
    const auto& [f0, z0] = points[upper - 1];
    const auto& [f1, z1] = points[upper];
    // Returns the stored value itself, since going through log and exp could change its last
    // digits.
    if (hertz == f1) {
        return z1;
    }
    const double share = std::log(hertz / f0) / std::log(f1 / f0);
    return std::exp(std::log(z0) + share * std::log(z1 / z0));
}

std::vector<double> TargetMask::cornersWithin(double fromHz, double toHz) const {
    std::vector<double> corners;
    for (const auto& point : points) {
        // Both comparisons are strict, so a point that lies on an end of the band is left out.
        if (point.first > fromHz && point.first < toHz) {
            corners.push_back(point.first);
        }
    }
    return corners;
}

TargetMask flatTarget(double ohms) {
    // The 1.0 Hz has no effect on the result: with a single point, at() gives the same value
    // below, on and above it.
    return TargetMask{{{1.0, ohms}}};
}

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A whole field as one number, or false.
bool fieldNumber(const std::string& field, double& value) {
    const std::string text = trimmed(field);
    if (text.empty()) {
        return false;
    }
    // strtod reports overflow and underflow through errno, which it does not clear itself, so a
    // stale value would refuse a good number. `value` is written even when the result is false.
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && errno == 0 && std::isfinite(value);
}

std::string maskError(const std::string& name, std::int64_t line, const std::string& reason) {
    return FileProblem{"Error in target mask file", name, line, reason}.message();
}

// Stops at the first bad line. The mask may then still hold the points read before it, so `error`
// has to be looked at first.
TargetMaskRead readMaskLines(ListFileReader& file, const std::string& name) {
    TargetMaskRead result;
    std::string line;
    bool firstLine = true;
    while (file.nextLine(line)) {
        const std::int64_t number = file.lineNumber();
        if (trimmed(line).empty()) {
            continue;
        }
        // Blank lines do not use up the chance of a header; the first line with content does, even
        // when it is a point.
        const bool headerAllowed = firstLine;
        firstLine = false;
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        // getline gives no field after a final comma, so "1000, 0.1," still counts as two fields.
        while (std::getline(split, field, ',')) {
            fields.push_back(field);
        }
        double hertz = 0, ohms = 0;
        // Tested before the number of fields, so a header may have any number of columns.
        if (fields.empty() || !fieldNumber(fields[0], hertz)) {
            if (headerAllowed) {
                continue; // the header line
            }
            result.error = maskError(name, number, "the frequency is not a number");
            return result;
        }
        if (fields.size() != 2) {
            result.error =
                maskError(name, number, "a mask line holds two fields: frequency_Hz, ohm");
            return result;
        }
        if (!fieldNumber(fields[1], ohms)) {
            result.error = maskError(name, number, "the impedance is not a number");
            return result;
        }
        if (!(hertz > 0)) {
            result.error = maskError(name, number, "the frequency must be greater than 0");
            return result;
        }
        if (!(ohms > 0)) {
            result.error = maskError(name, number, "the impedance must be greater than 0");
            return result;
        }
        // Keeps the frequencies strictly rising, so that at() never divides by log(1) = 0 between
        // two equal ones.
        if (!result.mask.points.empty() && !(hertz > result.mask.points.back().first)) {
            result.error = maskError(name, number,
                                     hertz == result.mask.points.back().first
                                         ? "the frequency repeats the one before"
                                         : "the frequencies must rise from line to line");
            return result;
        }
        result.mask.points.emplace_back(hertz, ohms);
    }
    // nextLine() also returns false on a reading problem, so only this test tells a broken read
    // from the end of the file.
    if (!file.problem().empty()) {
        result.error = maskError(name, file.problemLine(), file.problem());
        return result;
    }
    if (result.mask.points.empty()) {
        result.error = maskError(name, 0, "the file holds no point");
    }
    return result;
}

} // namespace

TargetMaskRead readTargetMask(const std::string& path) {
    ListFileOpen open = openListFile(path);
    if (open.problem) {
        TargetMaskRead result;
        result.error = open.problem->message();
        return result;
    }
    return readMaskLines(*open.file, path);
}

TargetMaskRead readTargetMaskText(const std::string& text, const std::string& name) {
    ListFileReader file = listFileFromText(text);
    return readMaskLines(file, name);
}

std::string maskCoverageWarning(const TargetMask& mask, double fromHz, double toHz,
                                const std::string& name) {
    // A single point is a flat target that holds at all frequencies, so no band reaches past it.
    if (mask.points.size() < 2) {
        return {};
    }
    // Strict on both sides: a band that ends exactly on the first or last point gives no warning.
    const bool below = fromHz < mask.points.front().first;
    const bool above = toHz > mask.points.back().first;
    if (!below && !above) {
        return {};
    }
    std::string text =
        "Warning: the band reaches past the target mask \"" + printableName(name) + "\": ";
    if (below && above) {
        text += "below its first and above its last point, where it keeps their values";
    } else if (below) {
        text += "below its first point, where it keeps that point's value";
    } else {
        text += "above its last point, where it keeps that point's value";
    }
    return text;
}

} // namespace bypass
