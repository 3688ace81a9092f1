#include "list_part.h"

#include "output_file.h"
#include "touchstone_part.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace bypass {

namespace {

// More than any list file holds: 500 entries and 1 MiB of comments.
constexpr off_t listFileSizeLimit = 16 * 1024 * 1024;

struct ListText {
    std::string text;
    std::string error; // the reason, without the file's name
};

// The whole list file, read only when it is a regular file: opened without
// waiting, so that a FIFO cannot hold the window up.
ListText readListText(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) {
        return {"", errno == ENOENT ? "there is no such file; Add Part adds to an existing list"
                                    : std::strerror(errno)};
    }
    ListText read;
    struct stat status {};
    if (::fstat(file, &status) != 0) {
        read.error = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        read.error = "it is not a regular file";
    } else if (status.st_size > listFileSizeLimit) {
        read.error = "it is too large to be a capacitor list file";
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(file, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                read.error = std::strerror(errno);
                break;
            }
            if (got == 0) {
                break;
            }
            read.text.append(buffer, static_cast<size_t>(got));
            if (static_cast<off_t>(read.text.size()) > listFileSizeLimit) {
                read.error = "it is too large to be a capacitor list file";
                break;
            }
        }
    }
    ::close(file);
    if (!read.error.empty()) {
        read.text.clear();
    }
    return read;
}

std::string refusedFor(const std::string& listPath) {
    return "Cannot add the part to capacitor list file \"" + printableName(listPath) + "\": ";
}

std::string blankListMessage() {
    return "Add Part from Touchstone adds a line to the capacitor list file named in Input "
           "Filename: enter the name of an existing list file there first";
}

} // namespace

std::string listFileProblem(const std::string& listPath) {
    if (isBlankName(listPath)) {
        return blankListMessage();
    }
    const ListText read = readListText(listPath);
    return read.error.empty() ? std::string() : refusedFor(listPath) + read.error;
}

AddedPart addTouchstonePart(const std::string& touchstonePath, const std::string& listPath) {
    AddedPart added;
    if (isBlankName(listPath)) {
        added.error = blankListMessage();
        return added;
    }
    const std::string refused = refusedFor(listPath);
    // The list is looked at first, so that a wrong name is said before the fit.
    ListText before = readListText(listPath);
    if (!before.error.empty()) {
        added.error = refused + before.error;
        return added;
    }
    if (sameFile(touchstonePath, listPath)) {
        added.error = refused + "it is the Touchstone file itself";
        return added;
    }
    TouchstonePartOptions options;
    options.count = 1;
    const TouchstonePart part = fitTouchstonePart(touchstonePath, options);
    if (!part.error.empty()) {
        added.error = part.error;
        return added;
    }
    const ListAppendPlan plan = planListAppend(before.text, {part.listLine});
    if (!plan.error.empty()) {
        added.error = refused + plan.error;
        return added;
    }
    OutputFile file("capacitor list file");
    if (std::string error = file.create(listPath); !error.empty()) {
        added.error = error;
        return added;
    }
    file.write(applyListAppend(before.text, plan));
    if (std::string error = file.commit(); !error.empty()) {
        added.error = error;
        return added;
    }
    added.listLine = part.listLine;
    added.summary = part.summary;
    if (!part.fit.warning.empty()) {
        added.summary += "\n" + part.fit.warning;
    }
    return added;
}

std::string addedPartMessage(const AddedPart& part, const std::string& listPath) {
    if (!part.error.empty()) {
        return part.error;
    }
    return part.summary + "\n\nAdded to \"" + printableName(listPath) + "\":\n" + part.listLine;
}

} // namespace bypass
