#include "app/batch_fit.h"

#include "engine/files/list_append.h"
#include "engine/files/output_file.h"
#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

namespace {

const char* const fitOptions[] = {"--count", "--append", "--fit-band", "--series-through"};

// The most capacitors --count takes.
constexpr double maximumCount = 1000000;

struct Count {
    double value = 0;
    std::string error;
};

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

struct Band {
    FitBand band;
    std::string error;
};

Band parseFitBand(std::string_view text) {
    const size_t comma = text.find(',');
    if (comma == std::string_view::npos || text.find(',', comma + 1) != std::string_view::npos) {
        return {{},
                "The fit band is given as F1,F2 (two frequencies in Hz separated by a comma, "
                "for example 1e6,1e9), not \"" +
                    std::string(text) + "\""};
    }
    double edges[2] = {0, 0};
    const std::string_view parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    const char* const names[2] = {"low", "high"};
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
        if (number.value < 0) {
            return {{}, what + " must be 0 Hz or more, not " + shortestNumberText(number.value)};
        }
        edges[i] = number.value;
    }
    if (!(edges[1] > edges[0])) {
        return {{},
                "The fit band's high frequency must be above its low frequency, not " +
                    shortestNumberText(edges[0]) + " to " + shortestNumberText(edges[1]) + " Hz"};
    }
    return {{edges[0], edges[1]}, ""};
}

} // namespace

bool asksForFit(const BatchOptionMap& options, const std::vector<std::string>& files) {
    if (!files.empty() || options.count("--fit") != 0) {
        return true;
    }
    for (const char* option : fitOptions) {
        if (options.count(option) != 0) {
            return true;
        }
    }
    return false;
}

FitRequestParse parseFitRequest(const std::vector<std::string>& files,
                                const BatchOptionMap& options) {
    FitRequestParse parse;
    FitRequest& request = parse.request;
    auto refuse = [&](std::string problem) {
        parse.usageError = std::move(problem);
        return parse;
    };
    if (files.empty() && options.count("--fit") == 0) {
        for (const char* option : fitOptions) {
            if (options.count(option) != 0) {
                return refuse(std::string(option) + " goes with --fit");
            }
        }
    }
    if (files.empty()) {
        return refuse("--fit needs at least one Touchstone file");
    }
    for (const auto& [name, value] : options) {
        bool ofFit = name == "--fit";
        for (const char* option : fitOptions) {
            ofFit = ofFit || name == option;
        }
        if (!ofFit) {
            return refuse("--fit makes list lines, not a run: it cannot be combined with " + name);
        }
    }
    request.files = files;
    if (auto count = options.find("--count"); count != options.end()) {
        const Count parsed = parseCount(count->second);
        if (!parsed.error.empty()) {
            return refuse("--count: " + parsed.error);
        }
        request.part.count = parsed.value;
    }
    if (auto band = options.find("--fit-band"); band != options.end()) {
        const Band parsed = parseFitBand(band->second);
        if (!parsed.error.empty()) {
            return refuse("--fit-band: " + parsed.error);
        }
        request.part.band = parsed.band;
    }
    if (options.count("--series-through") != 0) {
        request.part.connection = TwoPortConnection::SeriesThrough;
    }
    if (auto append = options.find("--append"); append != options.end()) {
        request.appendList = append->second;
    }
    return parse;
}

FitOutcome runFit(const FitRequest& request) {
    FitOutcome outcome;
    auto refuse = [&](const std::string& message) {
        outcome.exitStatus = 1;
        outcome.out.clear();
        outcome.err = message + "\n";
        return outcome;
    };
    const bool appending = !request.appendList.empty();
    if (appending) {
        if (std::optional<FileProblem> refused = checkListAppend(request.appendList)) {
            return refuse(refused->message());
        }
        for (const std::string& file : request.files) {
            if (sameFile(file, request.appendList)) {
                return refuse("--fit \"" + printableName(file) + "\" and --append \"" +
                              printableName(request.appendList) +
                              "\" name the same file; the lines go to a capacitor list file");
            }
        }
    }

    // Every file is fitted before anything is printed or written: one that
    // cannot be read leaves the list as it was.
    std::vector<std::string> lines;
    for (const std::string& file : request.files) {
        const TouchstonePart part = fitTouchstonePart(file, request.part);
        if (!part.error.empty()) {
            return refuse(part.error);
        }
        outcome.err += printableName(file) + ": " + part.summary + "\n";
        if (!part.fit.warning.empty()) {
            outcome.err += part.fit.warning + "\n";
        }
        lines.push_back(part.listLine);
    }

    if (appending) {
        if (std::optional<FileProblem> refused = appendListLines(request.appendList, lines)) {
            return refuse(refused->message());
        }
    }
    for (const std::string& line : lines) {
        outcome.out += line + "\n";
    }
    return outcome;
}

} // namespace bypass
