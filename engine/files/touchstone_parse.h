// The Touchstone reader's state between lines, as a plain record, and the
// steps that take it one line further. The reading loop (touchstone_read)
// feeds it the lines of a file or of text.
#pragma once

#include "engine/files/touchstone.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

struct TouchstoneParse {
    TouchstoneData data;
    size_t valuesPerPoint = 3;   // the frequency and ports x ports pairs
    std::int64_t lineNumber = 0; // of the line last taken
    bool optionSeen = false;
    std::vector<double> pending;  // numbers of a point not yet complete
    std::int64_t pendingLine = 0; // line on which that point begins
    double pendingFrequency = 0;
    bool inNoiseData = false;
    std::int64_t noiseLines = 0;
    double lastNoiseFrequency = 0;
    std::string reason;         // empty until the first error
    std::int64_t errorLine = 0; // from 1; 0 when the problem is not one line's

    bool failed() const { return !reason.empty(); }
};

TouchstoneParse startTouchstoneParse(int ports);

// Takes line `lineNumber` of the file. Returns false at the first error.
bool parseTouchstoneLine(TouchstoneParse& parse, std::string_view text, std::int64_t lineNumber);

// Returns false when the file, now ended, is incomplete.
bool finishTouchstoneParse(TouchstoneParse& parse);

// Records an error; returns false, for `return failTouchstoneParse(...)`.
bool failTouchstoneParse(TouchstoneParse& parse, std::int64_t line, std::string reason);

} // namespace bypass
