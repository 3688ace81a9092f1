// The step response and the worst load as CSV (RFC 4180, CR LF line ends):
// a header row, then one row per point with every number in the shortest text
// that reads back as the same double. A jump is two rows at one time. Several
// responses go into one file with a first column naming each row's curve.
#pragma once

#include "engine/transient/step_response.h"

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

inline constexpr std::string_view droopCsvHeader = "time_s,droop_v";
inline constexpr std::string_view worstLoadCsvHeader = "time_s,load_a";

inline constexpr std::string_view curvesDroopCsvHeader = "curve,time_s,droop_v";

std::string timePointsCsv(std::string_view header, const std::vector<TimePoint>& points);

struct NamedTimePoints {
    std::string name; // quoted in the file when it holds a comma, a quote or a line end
    std::vector<TimePoint> points;
};

// The header, then every point of the first, then of the next, each row
// starting with its name.
std::string namedTimePointsCsv(std::string_view header, const std::vector<NamedTimePoints>& named);

} // namespace bypass
