// The step response and the worst load as CSV (RFC 4180, CR LF line ends):
// a header row, then one row per point with every number in the shortest text
// that reads back as the same double. A jump is two rows at one time.
#pragma once

#include "engine/transient/step_response.h"

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

inline constexpr std::string_view droopCsvHeader = "time_s,droop_v";
inline constexpr std::string_view worstLoadCsvHeader = "time_s,load_a";

std::string timePointsCsv(std::string_view header, const std::vector<TimePoint>& points);

} // namespace bypass
