/*
 * Adds lines to a list file by reading it whole, planning the insertion in memory and writing the
 * complete new text to an output file that is committed last. The early check and the append each
 * read the file afresh, so the append relies on nothing the check found. Problems from reading and
 * planning get their wording from one helper.
 */
#include "engine/files/list_append.h"

#include "engine/files/list_line.h"
#include "engine/files/output_file.h"
#include "engine/files/regular_file.h"

#include <cerrno>

namespace bypass {

namespace {

std::string unreadableReason(const ReadFailure& failure) {
    std::string reason = failure.reason();
    if (failure.error == ENOENT) {
        reason += "; lines are added to an existing list file";
    }
    return reason;
}

} // namespace

FileProblem listAppendProblem(const std::string& path, std::string reason) {
    return {"Cannot add to capacitor list file", path, 0, std::move(reason)};
}

ListText readListText(const std::string& path) {
    ListText read;
    RegularFile file;
    if (std::optional<ReadFailure> failure = file.open(path)) {
        read.problem = listAppendProblem(path, unreadableReason(*failure));
        return read;
    }
    if (file.size() > listTextLimit) {
        read.problem = listAppendProblem(path, "it is too large to be a capacitor list file");
        return read;
    }
    char buffer[65536];
    for (;;) {
        const std::int64_t got = file.read(buffer, sizeof buffer);
        if (got < 0) {
            read.problem = listAppendProblem(path, file.failure()->reason());
            break;
        }
        if (got == 0) {
            break;
        }
        // The file may grow while it is read.
        if (read.text.size() + static_cast<size_t>(got) > listTextLimit) {
            // The size test above saw only the size at opening; this one bounds the memory, and
            // runs before the bytes are added.
            read.problem = listAppendProblem(path, "it is too large to be a capacitor list file");
            break;
        }
        read.text.append(buffer, static_cast<size_t>(got));
    }
    if (read.problem) {
        // A caller never gets part of a file along with a problem.
        read.text.clear();
    }
    return read;
}

std::optional<FileProblem> checkListAppend(const std::string& path) {
    ListText existing = readListText(path);
    if (existing.problem) {
        return std::move(existing.problem);
    }
    if (std::optional<FileProblem> refused = checkOutputTarget(path, "capacitor list file")) {
        // Keeps only the reason, so the message opens with the same words as one about reading.
        return listAppendProblem(path, std::move(refused->reason));
    }
    return std::nullopt;
}

std::optional<FileProblem> appendListLines(const std::string& path,
                                           const std::vector<std::string>& lines) {
    ListText existing = readListText(path);
    if (existing.problem) {
        return std::move(existing.problem);
    }
    const ListAppendPlan plan = planListAppend(existing.text, lines);
    if (!plan.error.empty()) {
        return listAppendProblem(path, plan.error);
    }
    // Created only once the plan is accepted, so a refused plan never gets as far as the output
    // file.
    OutputFile list("capacitor list file");
    if (std::optional<FileProblem> refused = list.create(path)) {
        return refused;
    }
    list.write(applyListAppend(existing.text, plan));
    return list.commit();
}

} // namespace bypass
