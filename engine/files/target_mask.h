// A target impedance that changes with frequency: points of (frequency, ohms),
// interpolated linearly in log f and log Z between them and held at the first
// and last point's value outside them; and its CSV file, "frequency_Hz, ohm"
// per line with an optional header line.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace bypass {

struct TargetMask {
    // (hertz, ohms), frequencies strictly rising, impedances above 0. One
    // point is a flat target.
    std::vector<std::pair<double, double>> points;

    // The target at `hertz`.
    double at(double hertz) const;
    // The frequencies of the points strictly between fromHz and toHz, where
    // the target's slope changes.
    std::vector<double> cornersWithin(double fromHz, double toHz) const;
};

// A target of `ohms` at every frequency.
TargetMask flatTarget(double ohms);

struct TargetMaskRead {
    TargetMask mask;
    std::string error; // empty on success; else names the file, the line and the reason
};

// Reads a mask file: only a regular file, line by line. Blank lines are
// skipped; the first other line may be a header (its first field not a
// number). Refuses a line that is not two numbers, a frequency not above 0 or
// not above the one before, an impedance not above 0, and a file with no point.
TargetMaskRead readTargetMask(const std::string& path);
// The same from text held in memory; `name` stands for the file in messages.
TargetMaskRead readTargetMaskText(const std::string& text, const std::string& name);

// Empty, or a warning that the band reaches past the mask's first or last
// point, where the target is held at that point's value.
std::string maskCoverageWarning(const TargetMask& mask, double fromHz, double toHz,
                                const std::string& name);

} // namespace bypass
