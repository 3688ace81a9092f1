// The capacitor list file: free comment lines, a "startdata" line, then one
// capacitor entry per line: count, capacitance (uF), inductance (nH),
// resistance (ohms), and optional notes, separated by commas.
#pragma once

#include "run_state.h"

#include <string>
#include <vector>

namespace bypass {

// A list file read into memory, as lines, with the position of the next line to
// read. Lines end at CR, CR LF or LF alone; text that is not valid UTF-8 is taken
// as Latin-1 and stored as UTF-8.
struct ListFileLines {
    std::vector<std::string> lines;
    size_t next = 0; // index of the next line to read
};

struct ListFileOpen {
    ListFileLines file;
    std::string error; // empty on success; otherwise names the path and the system's reason
};

ListFileOpen openListFile(const std::string& path);
ListFileLines listFileFromText(std::string_view contents);

// Reads lines up to and including the "startdata" line, appending each comment
// line with CR LF to the comments (which first gain a CR LF when not empty).
// Returns false when the file ends before a "startdata" line.
bool readListComments(ListFileLines& file, std::string& comments);

struct ListEntries {
    double valueCount = 0; // N, entries read
    double totalCapacitanceMicrofarads = 0;
    // Empty on success; otherwise what is wrong, and on which line of the file
    // (counted from 1; 0 when the problem is not one line's).
    std::string error;
    int errorLine = 0;
};

// Reads the data section into slots 1 .. N of the bank, with each entry's
// resonant frequency, and sums count x capacitance. Refuses, before writing
// past the bank, anything the sweep cannot take: short lines, more than 500
// entries, capacitance or inductance not above 0, resistance 0, negative
// counts, numbers too large, no entry at all, every count 0.
ListEntries readListEntries(ListFileLines& file, CapacitorBank& bank);

} // namespace bypass
