// The optimiser's library: a capacitor list file read once and kept line by
// line, so the chosen bank can be written back as a complete list file with
// every entry in its order and its chosen count.
#pragma once

#include "engine/bank/capacitor_bank.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

struct LibraryFile {
    std::unique_ptr<CapacitorBank> bank = std::make_unique<CapacitorBank>();
    double valueCount = 0;
    std::vector<std::string> lines; // every line of the file, as read
    std::vector<size_t> entryLines; // the line of each entry, in order
};

// Reads the list file at `path` into `library`: nothing, or the message that
// names the file, the line and the reason.
std::optional<std::string> readLibraryFile(const std::string& path, LibraryFile& library);

// The library's text with each entry's count replaced by its chosen count,
// CR LF line ends: what --write-list and "Use as list file" save.
std::string libraryWithCounts(const LibraryFile& library, const std::vector<int>& counts);

// The parts used, one list-file line each ("M, C, L, R, notes", without a line
// end), in the library's order: the bank ready for a list-file run.
std::vector<std::string> chosenListLines(const CapacitorBank& library,
                                         const std::vector<int>& counts);

} // namespace bypass
