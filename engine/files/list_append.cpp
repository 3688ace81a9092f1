#include "engine/files/list_append.h"

#include "engine/files/list_line.h"
#include "engine/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bypass {

ListText readListText(const std::string& path) {
    ListText read;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        read.reason = std::strerror(error);
        if (error == ENOENT) {
            read.reason += "; lines are added to an existing list file";
        }
        return read;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        read.reason = std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        read.reason = "it is not a regular file";
    } else {
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                read.reason = std::strerror(errno);
                break;
            }
            if (got == 0) {
                break;
            }
            if (read.text.size() + static_cast<size_t>(got) > listTextLimit) {
                read.reason = "it is too large to be a capacitor list file";
                break;
            }
            read.text.append(buffer, static_cast<size_t>(got));
        }
    }
    ::close(descriptor);
    if (!read.reason.empty()) {
        read.text.clear();
    }
    return read;
}

std::string listAppendRefusal(const std::string& path) {
    return "Cannot add to capacitor list file \"" + printableName(path) + "\": ";
}

std::string appendListLines(const std::string& path, const std::vector<std::string>& lines) {
    const ListText existing = readListText(path);
    if (!existing.reason.empty()) {
        return listAppendRefusal(path) + existing.reason;
    }
    const ListAppendPlan plan = planListAppend(existing.text, lines);
    if (!plan.error.empty()) {
        return listAppendRefusal(path) + plan.error;
    }
    OutputFile list("capacitor list file");
    if (std::string refused = list.create(path); !refused.empty()) {
        return refused;
    }
    list.write(applyListAppend(existing.text, plan));
    return list.commit();
}

} // namespace bypass
