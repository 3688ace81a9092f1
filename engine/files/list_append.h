// Adding lines to an existing capacitor list file: its bytes read as they
// are (line ends and encoding included, so nothing else changes), the lines
// placed after its last entry, and the file replaced in one step.
#pragma once

#include "engine/files/file_problem.h"

#include <optional>
#include <string>
#include <vector>

namespace bypass {

// More than any list file holds (500 entries, 1 MiB of comments).
inline constexpr size_t listTextLimit = 16u << 20;

struct ListText {
    std::string text;
    std::optional<FileProblem> problem; // why the file cannot be read, as listAppendProblem
};

// The whole file, read only when it is a regular file (or a link to one) no
// larger than listTextLimit; opened without waiting, so a FIFO cannot hold
// the program up.
ListText readListText(const std::string& path);

// Cannot add to capacitor list file "PATH": reason.
FileProblem listAppendProblem(const std::string& path, std::string reason);

// Whether lines can be added to the list, checked before anything is worked
// out for them: it reads (as readListText) and can be replaced. Returns
// nothing, or the problem as listAppendProblem.
std::optional<FileProblem> checkListAppend(const std::string& path);

// Adds the lines after the list's last entry and replaces the file once they
// are all in place. Returns nothing, or the problem naming the file and the
// reason; then the file is as it was.
std::optional<FileProblem> appendListLines(const std::string& path,
                                           const std::vector<std::string>& lines);

} // namespace bypass
