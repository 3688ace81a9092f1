// Capacitor list lines made from fitted values, and where new lines go in an
// existing list file's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

struct ListLineValues {
    double count = 1; // identical capacitors of this value
    double capacitanceFarads = 0;
    double inductanceHenries = 0;
    double resistanceOhms = 0;
    std::string name; // the notes field, usually the part's file name
};

// Significant digits of the capacitance, inductance and resistance written.
// Read back by the list reader, each is within 5e-6 relative of the value
// given (half a unit in the sixth digit); the count is written exactly.
inline constexpr int listLineDigits = 6;

struct ListLine {
    std::string text;  // without a line end
    std::string error; // empty on success
};

// "M, C, L, R, name" with C in uF, L in nH and R in ohms, "." as the decimal
// point. Commas in the name become "_" (the reader would drop them) and
// control characters are left out, so the notes read back as " " + name.
// Refuses what the list reader refuses: a negative count, C or L not above 0,
// R of 0, numbers that are not finite.
ListLine formatListLine(const ListLineValues& values);

// The file name without its folder and its last extension.
std::string listNameFromPath(std::string_view path);

// Where new lines go in a list file: after its last entry (or after the
// "startdata" line when it has none), each ending with the file's line end;
// where the line they follow has no line end, one is added first.
struct ListAppendPlan {
    size_t offset = 0;     // insert here, in the existing text
    std::string insertion; // the text to insert
    std::string error;     // empty on success; otherwise nothing is to be written
};

// Refuses a text without a "startdata" line, and a text that the list reader
// would not read after the insertion (with its line and reason). New lines
// are given as UTF-8; for a file that is not UTF-8 (read as Latin-1) they are
// turned into Latin-1, with "?" for characters it lacks.
ListAppendPlan planListAppend(std::string_view existingText, const std::vector<std::string>& lines);

// The existing text with the plan's insertion made.
std::string applyListAppend(std::string_view existingText, const ListAppendPlan& plan);

} // namespace bypass
