/*
 * Turns a turning point into display text in two steps: resultLineFor formats the pieces,
 * resultSentence joins them.
 */
#include "engine/run/run_events.h"

#include "engine/numbers/number_format.h"

namespace bypass {

ResultLine resultLineFor(const TurningPoint& point) {
    return {turnKindText(point.kind), formatPattern(point.frequencyMHz, "#.####")};
}

std::string resultSentence(const ResultLine& line) {
    return "Found a " + line.kind + " at (MHz) " + line.frequencyMHz;
}

} // namespace bypass
