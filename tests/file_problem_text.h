// A reader's or writer's problem as the tests compare it: its message, line
// and reason, or empty texts and line 0 when there is none.
#pragma once

#include "engine/files/file_problem.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bypass {

inline std::string messageOf(const std::optional<FileProblem>& problem) {
    return problem ? problem->message() : std::string();
}

inline std::int64_t lineOf(const std::optional<FileProblem>& problem) {
    return problem ? problem->line : 0;
}

inline std::string reasonOf(const std::optional<FileProblem>& problem) {
    return problem ? problem->reason : std::string();
}

} // namespace bypass
