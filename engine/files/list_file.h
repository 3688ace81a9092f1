// The capacitor list file: free comment lines, a "startdata" line, then one
// capacitor entry per line: count, capacitance (uF), inductance (nH),
// resistance (ohms), and optional notes, separated by commas.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/files/file_problem.h"
#include "engine/files/regular_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

// A list file read line by line, never whole: lines end at CR, CR LF or LF
// alone. A line that is not valid UTF-8 is taken as Latin-1 and given out as
// UTF-8; a UTF-8 byte-order mark at the start of the file is dropped.
class ListFileReader {
  public:
    // Reads the open file.
    explicit ListFileReader(RegularFile file);
    // Reads text held in memory.
    explicit ListFileReader(std::string contents);
    ListFileReader(ListFileReader&& other) noexcept = default;
    ListFileReader& operator=(ListFileReader&&) = delete;

    // The next line, without its line end. False at the end of the file, and
    // when reading stopped on a problem.
    bool nextLine(std::string& line);
    // The number of the line last given out, counted from 1.
    std::int64_t lineNumber() const { return lines_.lineNumber(); }

    // Stops the reading at the line last given out, for the reason given.
    void refuseLine(std::string problem);
    // Empty, or why reading stopped before the end of the file: the system's
    // reason, a line too long, or a line refused.
    const std::string& problem() const { return problem_; }
    std::int64_t problemLine() const { return problemLine_; } // 0 when not one line's

    // Bytes taken from the file so far.
    std::uint64_t bytesRead() const { return lines_.bytesRead(); }

  private:
    std::unique_ptr<std::string> memory_; // where text held in memory stays put
    LineReader lines_;
    std::string problem_;
    std::int64_t problemLine_ = 0;
};

// The longest line a list file may hold, and the most text its comment lines
// may hold in all: enough for any real list, and a bound on the memory used.
inline constexpr size_t listLineLimit = 65536;
inline constexpr size_t listCommentLimit = 1 << 20;

struct ListFileOpen {
    std::unique_ptr<ListFileReader> file;
    // "Cannot open input file" with the path and the reason, when it cannot be read.
    std::optional<FileProblem> problem;
};

// Opens the list without waiting (a FIFO with no writer would block) and only
// when it is a regular file: a FIFO, device or directory is refused.
ListFileOpen openListFile(const std::string& path);
ListFileReader listFileFromText(std::string_view contents);

// Reads lines up to and including the "startdata" line, appending each comment
// line with CR LF to the comments (which first gain a CR LF when not empty).
// Returns false when the file ends before a "startdata" line, and when the
// reading stops on a problem (see file.problem()), such as comment lines longer
// than listCommentLimit in all.
bool readListComments(ListFileReader& file, std::string& comments);

struct ListEntries {
    double valueCount = 0; // N, entries read
    double totalCapacitanceMicrofarads = 0;
    // Empty on success; otherwise what is wrong, and on which line of the file
    // (counted from 1; 0 when the problem is not one line's).
    std::string error;
    std::int64_t errorLine = 0;
};

// Reads the data section into slots 1 .. N of the bank, with each entry's
// resonant frequency, and sums count x capacitance. Refuses, before writing
// past the bank, anything the sweep cannot take: short lines, more than 500
// entries (at the 501st, without reading further), capacitance or inductance
// not above 0, resistance 0, values that are 0 or not finite in SI units or
// give an admittance that is not finite, negative counts, numbers too large,
// no entry at all, every count 0; and the reader's own problems.
ListEntries readListEntries(ListFileReader& file, CapacitorBank& bank);

} // namespace bypass
