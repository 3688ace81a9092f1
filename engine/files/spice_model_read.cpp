// The model checked as a whole once its last line is read, and the reading
// of a file or of text held in memory.
#include "engine/files/file_problem.h"
#include "engine/files/regular_file.h"
#include "engine/files/spice_model.h"
#include "engine/files/spice_words.h"

#include <algorithm>
#include <limits>
#include <map>

namespace bypass {

// Looks in a fixed order: an error kept from an earlier line, the held last line, an open
// subcircuit, an empty model, and then the calls between subcircuits. The walk for loops comes
// last because it dereferences what find() returns, which the call check before it has shown to be
// non-null.
SpiceModelRead SpiceModelParser::finish(std::string_view name) {
    SpiceModelRead read;
    auto refuse = [&](int number, std::string reason) {
        return spiceModelRefusal(name, number, std::move(reason));
    };
    if (!reason_.empty()) {
        return refuse(errorLine_, reason_);
    }
    // The last logical line is still held here, since no further line came to complete it. It must
    // be parsed before the checks below, as it may be the one that closes a subcircuit or adds a
    // call. A pendingLine_ of 0 means that nothing is held.
    if (pendingLine_ != 0 && !logicalLine(pending_, pendingLine_)) {
        return refuse(errorLine_, reason_);
    }
    pendingLine_ = 0;
    if (inSubcircuit_) {
        // The error points at the line that opened the subcircuit, not at the end of the file,
        // where nothing would show which one is open.
        const SpiceSubcircuit& open = model_.subcircuits.back();
        return refuse(open.line, "the subcircuit " + quotedSpiceText(open.name) + " has no .ENDS");
    }
    if (model_.subcircuits.empty()) {
        return refuse(std::max(lineNumber_, 1), "the file holds no subcircuit (.SUBCKT)");
    }
    for (const SpiceSubcircuit& subcircuit : model_.subcircuits) {
        for (const SpiceElement& element : subcircuit.elements) {
            if (element.kind != 'X') {
                continue;
            }
            // Looked up only now, when the whole file has been read, so a call may stand above the
            // subcircuit it names.
            const SpiceSubcircuit* callee = model_.find(element.callee);
            if (callee == nullptr) {
                return refuse(element.line, "the element " + quotedSpiceText(element.name) +
                                                " calls the subcircuit " +
                                                quotedSpiceText(element.callee) +
                                                ", which the file does not hold");
            }
            if (callee->ports.size() != element.nodes.size()) {
                return refuse(element.line, "the element " + quotedSpiceText(element.name) +
                                                " joins " + std::to_string(element.nodes.size()) +
                                                " nodes to the subcircuit " +
                                                quotedSpiceText(callee->name) + ", which has " +
                                                std::to_string(callee->ports.size()) + " ports");
            }
        }
    }
    // A subcircuit that calls itself, at once or through others, has no end.
    std::map<std::string, int> state; // 1 being expanded, 2 done
    // Walks the calls depth first. A callee whose state is still 1 is on the path now being
    // walked, so the call closes a loop: if A calls B and B calls A, the walk from A stops at B's
    // element. A state of 0, which the map gives an unseen key, means not visited.
    struct Finder {
        const SpiceModel& model;
        std::map<std::string, int>& state;
        const SpiceElement* loop = nullptr;
        const SpiceElement* tooDeep = nullptr;
        void visit(const SpiceSubcircuit& subcircuit, int depth) {
            state[subcircuit.key] = 1;
            for (const SpiceElement& element : subcircuit.elements) {
                // Once either pointer is set, the remaining elements are skipped at each level, so
                // the first finding is the one reported and at most one pointer is set.
                if (loop != nullptr || tooDeep != nullptr || element.kind != 'X') {
                    continue;
                }
                const int seen = state[element.callee];
                if (seen == 1) {
                    loop = &element;
                } else if (depth >= spiceModelMaxNesting) {
                    // Tested before the recursion, so visit() never nests deeper than
                    // spiceModelMaxNesting calls, whatever the file holds.
                    tooDeep = &element;
                } else if (seen == 0) {
                    visit(*model.find(element.callee), depth + 1);
                }
            }
            // Set only after the elements are walked. A second caller of the same subcircuit then
            // sees 2, which is neither a loop nor a reason to walk it again.
            state[subcircuit.key] = 2;
        }
    } finder{model_, state};
    for (const SpiceSubcircuit& subcircuit : model_.subcircuits) {
        // Starts again from each subcircuit not reached so far, so a loop among subcircuits that
        // no earlier one calls is found too.
        if (state[subcircuit.key] == 0) {
            finder.visit(subcircuit, 1);
        }
        if (finder.tooDeep != nullptr) {
            return refuse(finder.tooDeep->line, "the element " +
                                                    quotedSpiceText(finder.tooDeep->name) +
                                                    " calls subcircuits nested more than " +
                                                    std::to_string(spiceModelMaxNesting) + " deep");
        }
        if (finder.loop != nullptr) {
            return refuse(finder.loop->line, "the element " + quotedSpiceText(finder.loop->name) +
                                                 " calls the subcircuit " +
                                                 quotedSpiceText(finder.loop->callee) +
                                                 ", which calls itself through it");
        }
    }
    model_.lineCount = lineNumber_;
    read.model = std::move(model_);
    // The move leaves model_ in an unspecified state, so it is set back to an empty model.
    model_ = {};
    return read;
}

namespace {

// Hands every line to the parser until the first error, then the end.
SpiceModelRead parseLines(LineReader& lines, std::string_view name, std::uintmax_t byteLimit) {
    SpiceModelParser parser;
    std::string_view line;
    bool ok = true;
    while (ok && lines.nextLine(line)) {
        if (lines.bytesRead() > byteLimit) {
            // The file grew past the limit while it was read.
            return spiceModelRefusal(name, 0, "it is larger than 64 MiB, more than a model holds");
        }
        ok = parser.line(line);
    }
    // With ok false the parser holds the error, and finish() below reports it. With ok true, the
    // loop may have ended because the reader stopped early, which must not pass for the end of the
    // file.
    if (ok && lines.stopped()) {
        if (lines.tooLong().empty()) {
            return spiceModelRefusal(name, 0, "cannot read it: " + lines.readFailure()->reason());
        }
        return spiceModelRefusal(name, lines.problemLine(), lines.tooLong());
    }
    return parser.finish(name);
}

} // namespace

SpiceModelRead spiceModelRefusal(std::string_view name, std::int64_t line, std::string reason) {
    SpiceModelRead read;
    read.errorLine = static_cast<int>(line);
    read.reason = std::move(reason);
    read.error =
        FileProblem{"Error in SPICE model file", std::string(name), line, read.reason}.message();
    return read;
}

SpiceModelRead readSpiceModelText(std::string_view text, std::string_view name) {
    LineReader lines(text, spiceModelMaxLineLength);
    // The largest value as the limit turns the size check in parseLines off for text already in
    // memory.
    return parseLines(lines, name, std::numeric_limits<std::uintmax_t>::max());
}

SpiceModelRead readSpiceModelFile(const std::string& path) {
    RegularFile file;
    if (std::optional<ReadFailure> failure = file.open(path)) {
        return spiceModelRefusal(path, 0,
                                 failure->notRegular() ? std::string("it is not a regular file")
                                                       : "cannot open it: " + failure->reason());
    }
    // Refuses by the size known at opening, before a line is read; parseLines counts the bytes
    // again as they arrive.
    if (file.size() > spiceModelMaxBytes) {
        return spiceModelRefusal(path, 0, "it is larger than 64 MiB, more than a model holds");
    }
    LineReader lines(std::move(file), spiceModelMaxLineLength);
    return parseLines(lines, path, spiceModelMaxBytes);
}

} // namespace bypass
