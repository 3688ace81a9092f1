// The net file written back: every table and key the net holds, each number
// in its shortest form that reads back to the same bits, so that reading the
// written file gives the same net. Comments and the units of quantities
// given as strings are not kept; the values are.
#pragma once

#include "engine/files/file_problem.h"
#include "engine/net/power_net.h"

#include <optional>
#include <string>

namespace bypass {

// The TOML text of the net: the tables in the order the documentation lists
// them, then each [[part]] in file order. A value derived by the reader (an
// inductance from a bandwidth, a capacitance from geometry) is written as it
// was given: the bandwidth, the area and thickness.
std::string netFileText(const PowerNet& net);

// A number as the net file writes it: the shortest text that reads back to
// the same bits ("0.001", "3.2e-09", "50000.0").
std::string netNumberText(double value);

// Writes the net's text to `path` through the safe writer: the file is
// replaced only when the whole text is written. Nothing, or the problem.
std::optional<FileProblem> saveNetFile(const PowerNet& net, const std::string& path);

} // namespace bypass
