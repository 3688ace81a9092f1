/*
 * Reads Touchstone data from text in memory or from a file, and returns either the parsed data or
 * a problem that names the source and line. Both entry points first settle the port count, then
 * wrap their input in a LineReader and hand it to one shared loop. That loop feeds a
 * TouchstoneParse line by line and turns its first error into the refusal.
 */
#include "engine/files/touchstone.h"

#include "engine/files/regular_file.h"
#include "engine/files/touchstone_parse.h"

#include <optional>

namespace bypass {

namespace {

TouchstoneRead refusal(std::string_view name, std::int64_t line, std::string reason) {
    TouchstoneRead read;
    read.problem =
        FileProblem{"Error in Touchstone file", std::string(name), line, std::move(reason)};
    return read;
}

// A count of 0 asks for the count to be taken from the name, and it is written back through the
// reference because parseLines needs it afterwards. An empty result means carry on.
std::optional<TouchstoneRead> checkPorts(int& ports, std::string_view name) {
    if (ports == 0) {
        ports = touchstonePortsFromName(name);
        if (ports == 0) {
            return refusal(name, 0,
                           "cannot tell the number of ports: the name must end in .s1p or .s2p");
        }
    }
    if (ports != 1 && ports != 2) {
        return refusal(name, 0, "only one-port and two-port files are read");
    }
    return std::nullopt;
}

// Hands every line to the parser until the first error, then the end.
TouchstoneRead parseLines(LineReader& lines, int ports, std::string_view name) {
    TouchstoneParse parse = startTouchstoneParse(ports);
    std::string_view line;
    bool ok = true;
    while (ok && lines.nextLine(line)) {
        ok = parseTouchstoneLine(parse, line, lines.lineNumber());
    }
    // The lines can also run out because the reader stopped early. Such input must not reach
    // finishTouchstoneParse, which judges completeness at the true end.
    if (ok && lines.stopped()) {
        if (lines.tooLong().empty()) {
            return refusal(name, 0, "cannot read it: " + lines.readFailure()->reason());
        }
        failTouchstoneParse(parse, lines.problemLine(), lines.tooLong());
    } else if (ok) {
        finishTouchstoneParse(parse);
    }
    // The results of the two calls above can be ignored because an error leaves its reason in the
    // record, which is tested here.
    if (parse.failed()) {
        return refusal(name, parse.errorLine, std::move(parse.reason));
    }
    TouchstoneRead read;
    read.data = std::move(parse.data);
    return read;
}

} // namespace

TouchstoneRead readTouchstoneText(std::string_view text, int ports, std::string_view name) {
    if (auto refused = checkPorts(ports, name)) {
        return std::move(*refused);
    }
    LineReader lines(text, touchstoneMaxLineLength);
    return parseLines(lines, ports, name);
}

TouchstoneRead readTouchstoneFile(const std::string& path, int ports) {
    if (auto refused = checkPorts(ports, path)) {
        return std::move(*refused);
    }
    RegularFile file;
    if (std::optional<ReadFailure> failure = file.open(path)) {
        return refusal(path, 0,
                       failure->notRegular() ? std::string("it is not a regular file")
                                             : "cannot open it: " + failure->reason());
    }
    LineReader lines(std::move(file), touchstoneMaxLineLength);
    return parseLines(lines, ports, path);
}

} // namespace bypass
