/*
 * Turns the texts given to the batch program's options into checked values. A text goes through
 * parsePlainNumber, whose status picks the message for missing, unreadable or overflowing input,
 * and then through range checks followed by a wholeness or ordering check. The first check that
 * fails returns at once, so a result carries one message, or an empty one beside a usable value.
 * The rail is the exception: it is only split here, and targetFromRailTexts judges its three
 * pieces. The readers share no state and can be called in any order.
 */
#include "app/option_values.h"

#include "engine/numbers/number_text.h"
#include "engine/results/impedance_export.h"

#include <cmath>
#include <vector>

namespace bypass {

// The order of the checks decides which message a doubly wrong value gets: 0.5 is refused as below
// 1, and 2.5 passes the range and is refused as not whole.
PointsPerDecade parsePointsPerDecade(std::string_view text) {
    const PlainNumber number = parsePlainNumber(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    switch (number.status) {
    case PlainNumberStatus::Missing:
        return {0, "The number of points per decade is missing"};
    case PlainNumberStatus::NotANumber:
        return {0, "The number of points per decade " + quoted + " is not a number"};
    case PlainNumberStatus::OutOfRange:
        return {0, "The number of points per decade " + quoted + " is out of range (1 to " +
                       std::to_string(maximumPointsPerDecade) + ")"};
    case PlainNumberStatus::Number:
        break;
    }
    const double value = number.value;
    // Minus zero also equals 0, so it is caught here and the fixed text shows a plain 0 for it.
    if (value == 0) {
        return {0, "The number of points per decade must be at least 1, not 0"};
    }
    if (value < 1) {
        return {0, "The number of points per decade must be at least 1, not " +
                       shortestNumberText(value)};
    }
    if (value > maximumPointsPerDecade) {
        return {0, "The number of points per decade must be at most " +
                       std::to_string(maximumPointsPerDecade) + ", not " +
                       shortestNumberText(value)};
    }
    if (value != std::floor(value)) {
        return {0, "The number of points per decade must be a whole number, not " +
                       shortestNumberText(value)};
    }
    // The value is whole and within the limits by now, so the cast to int neither truncates nor
    // overflows.
    return {static_cast<int>(value), ""};
}

// Empty pieces are kept and counted: "1.8,,5" has three parts and goes on with an empty middle
// one, while "1.8,3" has two and is refused here. An empty text gives one empty part and is
// refused as well.
RailTargetResult parseTargetFromRail(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t begin = 0;
    while (true) {
        // In "1.8,3,5" the commas stand at 3 and 5, so the pieces begin at 0, 4 and 6. For the
        // last piece npos serves as the length, which takes the rest of the text.
        const size_t comma = text.find(',', begin);
        parts.push_back(
            text.substr(begin, comma == std::string_view::npos ? comma : comma - begin));
        if (comma == std::string_view::npos) {
            break;
        }
        // After a trailing comma this equals the text's length, which substr still accepts: the
        // next round adds an empty piece and ends the loop.
        begin = comma + 1;
    }
    if (parts.size() != 3) {
        RailTargetResult refused;
        refused.error = "The rail is given as V,PERCENT,AMPS (three numbers separated by "
                        "commas, for example 1.8,3,5), not \"" +
                        std::string(text) + "\"";
        return refused;
    }
    return targetFromRailTexts(parts[0], parts[1], parts[2]);
}

// Unlike the points and the threads, a count may be 0. The messages spell the upper limit out, so
// a change of maximumCount has to be made in them too.
Count parseCount(std::string_view text) {
    const PlainNumber number = parsePlainNumber(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    switch (number.status) {
    case PlainNumberStatus::Missing:
        return {0, "The count is missing"};
    case PlainNumberStatus::NotANumber:
        return {0, "The count " + quoted + " is not a number"};
    case PlainNumberStatus::OutOfRange:
        return {0, "The count " + quoted + " is out of range (0 to 1000000)"};
    case PlainNumberStatus::Number:
        break;
    }
    const double value = number.value;
    // Minus zero is not below 0 and passes this check; the return turns it into a plain zero.
    if (value < 0) {
        return {0, "The count must be 0 or more, not " + shortestNumberText(value)};
    }
    if (value > maximumCount) {
        return {0, "The count must be at most 1000000, not " + shortestNumberText(value)};
    }
    if (value != std::floor(value)) {
        return {0,
                "The count must be a whole number of capacitors, not " + shortestNumberText(value)};
    }
    return {value == 0 ? 0.0 : value, ""}; // -0 is 0
}

Band parseFitBand(std::string_view text) {
    const size_t comma = text.find(',');
    // The second search starts just past the first comma, so exactly one comma gets through: "1e6"
    // and "1e6,1e9,2" are both refused.
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
        return {{},
                "The fit band is given as F1,F2 (two frequencies in Hz separated by a comma, "
                "for example 1e6,1e9), not \"" +
                    std::string(text) + "\""};
    }
    double edges[2] = {0, 0};
    const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    const char* const names[2] = {"low", "high"};
    // The low edge is checked completely before the high one, so when both are wrong the message
    // names the low one.
    for (int i = 0; i < 2; ++i) {
        const PlainNumber number = parsePlainNumber(parts[i]);
        const std::string what = std::string("The fit band's ") + names[i] + " frequency";
        const std::string quoted = "\"" + std::string(parts[i]) + "\"";
        switch (number.status) {
        case PlainNumberStatus::Missing:
            return {{}, what + " is missing"};
        case PlainNumberStatus::NotANumber:
            return {{}, what + " " + quoted + " is not a number"};
        case PlainNumberStatus::OutOfRange:
            return {{}, what + " " + quoted + " is out of range"};
        case PlainNumberStatus::Number:
            break;
        }
        // A low edge of 0 Hz is allowed. A high edge of 0 passes here but fails the comparison
        // after the loop, since no accepted low edge lies below it.
        if (number.value < 0) {
            return {{}, what + " must be 0 Hz or more, not " + shortestNumberText(number.value)};
        }
        edges[i] = number.value;
    }
    // Equal edges are refused along with reversed ones, so an accepted band has a width above
    // zero: "1e6,1e6" fails here.
    if (!(edges[1] > edges[0])) {
        return {{},
                "The fit band's high frequency must be above its low frequency, not " +
                    shortestNumberText(edges[0]) + " to " + shortestNumberText(edges[1]) + " Hz"};
    }
    return {{edges[0], edges[1]}, ""};
}

ThreadCount parseThreadCount(std::string_view text) {
    const PlainNumber number = parsePlainNumber(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    const std::string limit = std::to_string(maximumThreadCount);
    switch (number.status) {
    case PlainNumberStatus::Missing:
        return {0, "The number of threads is missing"};
    case PlainNumberStatus::NotANumber:
        return {0, "The number of threads " + quoted + " is not a number"};
    case PlainNumberStatus::OutOfRange:
        return {0, "The number of threads " + quoted + " is out of range (1 to " + limit + ")"};
    case PlainNumberStatus::Number:
        break;
    }
    const double value = number.value;
    if (value < 1) {
        // Minus zero lands in this branch too, and the conditional keeps its sign out of the
        // message.
        return {0, "The number of threads must be at least 1, not " +
                       shortestNumberText(value == 0 ? 0.0 : value)};
    }
    if (value > maximumThreadCount) {
        return {0, "The number of threads must be at most " + limit + ", not " +
                       shortestNumberText(value)};
    }
    // Checked after the range, so 1024.5 is reported as too large and 3.5 as not whole.
    if (value != std::floor(value)) {
        return {0,
                "The number of threads must be a whole number, not " + shortestNumberText(value)};
    }
    return {static_cast<int>(value), ""};
}

} // namespace bypass
