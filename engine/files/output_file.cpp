#include "engine/files/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>

namespace bypass {

namespace {

// Hidden temporary names, kept where the signal handlers can remove them when
// SIGTERM, SIGINT or SIGHUP ends the program. The handlers only read the slots
// and call unlinkat, both safe in a signal handler.

constexpr int pendingSlots = 64;
enum : int { slotFree, slotClaimed, slotActive };

struct PendingName {
    std::atomic<int> state{slotFree};
    int folder = -1;
    char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the slots");

PendingName pendingNames[pendingSlots];
const int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void removePendingNamesAndDie(int signalNumber) {
    for (PendingName& slot : pendingNames) {
        if (slot.state.load(std::memory_order_acquire) == slotActive) {
            ::unlinkat(slot.folder, slot.name, 0);
        }
    }
    // The program then dies of the signal, as it would have without the handler:
    // the signal is blocked while the handler runs and arrives when it returns.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    ::sigaction(signalNumber, &standard, nullptr);
    ::raise(signalNumber);
}

void installSignalHandlers() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int signalNumber : endingSignals) {
            struct sigaction current {};
            if (::sigaction(signalNumber, nullptr, &current) != 0) {
                continue;
            }
            // A signal the program ignores or handles itself is left to it.
            if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) {
                continue;
            }
            struct sigaction handler {};
            handler.sa_handler = removePendingNamesAndDie;
            sigemptyset(&handler.sa_mask);
            for (int other : endingSignals) {
                sigaddset(&handler.sa_mask, other);
            }
            ::sigaction(signalNumber, &handler, nullptr);
        }
    });
}

// Returns the slot, or -1 when every slot is taken.
int keepPendingName(int folder, const std::string& name) {
    installSignalHandlers();
    for (int i = 0; i < pendingSlots; ++i) {
        PendingName& slot = pendingNames[i];
        int expected = slotFree;
        if (slot.state.compare_exchange_strong(expected, slotClaimed, std::memory_order_acquire)) {
            slot.folder = folder;
            const size_t length = std::min(name.size(), sizeof slot.name - 1);
            std::memcpy(slot.name, name.data(), length);
            slot.name[length] = '\0';
            slot.state.store(slotActive, std::memory_order_release);
            return i;
        }
    }
    return -1;
}

void forgetPendingName(int slot) {
    if (slot >= 0) {
        pendingNames[slot].state.store(slotFree, std::memory_order_release);
    }
}

const char* kindOfFile(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode)) {
        return "a character device";
    }
    if (S_ISBLK(mode)) {
        return "a block device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    return "a special file";
}

struct FolderAndName {
    std::string folder;
    std::string name;
};

FolderAndName splitName(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    if (slash == 0) {
        return {"/", path.substr(1)};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

long longestName(int folder) {
    long longest = ::fpathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? longest : NAME_MAX;
}

// Where a target is written, or why it cannot be.
struct ResolvedTarget {
    std::string folder;
    std::string name; // in folder: the file replaced (a link's target) or created
    bool exists = false;
    mode_t mode = 0;
    std::string problem;
};

ResolvedTarget resolveTarget(const std::string& target) {
    ResolvedTarget resolved;
    if (isBlankName(target)) {
        resolved.problem = "the name is empty";
        return resolved;
    }
    if (target.back() != '/' && isBlankName(splitName(target).name)) {
        resolved.problem = "the name is empty"; // a folder and a name of blanks
        return resolved;
    }
    if (holdsControlCharacter(target)) {
        resolved.problem = "the name holds a control character";
        return resolved;
    }
    if (target.back() == '/') {
        resolved.problem = std::strerror(EISDIR);
        return resolved;
    }
    std::string path = target;
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode)) {
            // The file the link points to is replaced, and the link stays.
            std::unique_ptr<char, void (*)(void*)> real(::realpath(target.c_str(), nullptr),
                                                        &::free);
            if (!real) {
                const int error = errno;
                resolved.problem = error == ENOENT
                                       ? "it is a symbolic link to a file that does not exist"
                                       : std::strerror(error);
                return resolved;
            }
            path = real.get();
            if (::stat(path.c_str(), &status) != 0) {
                resolved.problem = std::strerror(errno);
                return resolved;
            }
            if (!S_ISREG(status.st_mode)) {
                resolved.problem = std::string("it is a symbolic link to ") +
                                   kindOfFile(status.st_mode) + ", not to a regular file";
                return resolved;
            }
        } else if (!S_ISREG(status.st_mode)) {
            resolved.problem =
                std::string("it is ") + kindOfFile(status.st_mode) + ", not a regular file";
            return resolved;
        }
        // Replacing a file one may not write to would go around its permissions.
        if (::access(path.c_str(), W_OK) != 0) {
            resolved.problem = std::strerror(errno);
            return resolved;
        }
        resolved.exists = true;
        resolved.mode = status.st_mode;
    } else if (errno != ENOENT) {
        resolved.problem = std::strerror(errno);
        return resolved;
    }
    FolderAndName parts = splitName(path);
    struct stat folderStatus {};
    if (::stat(parts.folder.c_str(), &folderStatus) != 0) {
        resolved.problem = std::strerror(errno);
        return resolved;
    }
    if (!S_ISDIR(folderStatus.st_mode)) {
        resolved.problem = std::strerror(ENOTDIR);
        return resolved;
    }
    // The temporary file is made in the folder, so the folder must take it.
    if (::access(parts.folder.c_str(), W_OK | X_OK) != 0) {
        resolved.problem = std::strerror(errno);
        return resolved;
    }
    long longest = ::pathconf(parts.folder.c_str(), _PC_NAME_MAX);
    if (longest <= 0) {
        longest = NAME_MAX;
    }
    if (parts.name.size() > static_cast<size_t>(longest)) {
        resolved.problem = std::strerror(ENAMETOOLONG);
        return resolved;
    }
    resolved.folder = std::move(parts.folder);
    resolved.name = std::move(parts.name);
    return resolved;
}

// A hidden name beside the target that fits the folder's longest name:
// ".<name>.<8 hex digits>.tmp", the name shortened where it must be.
std::string hiddenNameFor(const std::string& name, long longest) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp",
                  static_cast<unsigned>(random() & 0xffffffffu));
    const long room = std::max(0L, longest - 1 - static_cast<long>(std::strlen(suffix)));
    size_t cut = std::min(name.size(), static_cast<size_t>(room));
    // Not inside a UTF-8 character.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return "." + name.substr(0, cut) + suffix;
}

int writeAll(int file, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(file, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return EIO;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

std::string anonymousFileLink(int file) {
    return "/proc/self/fd/" + std::to_string(file);
}

constexpr size_t bufferSize = 1 << 16;

} // namespace

bool isBlankName(std::string_view name) {
    return name.find_first_not_of(" \t") == std::string_view::npos;
}

bool holdsControlCharacter(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        // U+0080..U+009F in UTF-8.
        if (c == 0xC2 && i + 1 < name.size()) {
            const unsigned char next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

std::string printableName(std::string_view name) {
    std::string shown;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        char escaped[8];
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else if (c == 0xC2 && i + 1 < name.size() &&
                   static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X",
                          static_cast<unsigned char>(name[i + 1]));
            shown += escaped;
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

std::string checkOutputTarget(const std::string& target, std::string_view kind) {
    ResolvedTarget resolved = resolveTarget(target);
    if (resolved.problem.empty()) {
        return {};
    }
    return "Cannot create " + std::string(kind) + " \"" + printableName(target) +
           "\": " + resolved.problem;
}

bool sameFile(const std::string& first, const std::string& second) {
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        std::string name; // for a file that does not exist yet: its name in the folder above
        bool known = false;
    };
    auto identify = [](const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0 || ::lstat(path.c_str(), &status) == 0) {
            return Identity{status.st_dev, status.st_ino, "", true};
        }
        FolderAndName parts = splitName(path);
        if (!parts.name.empty() && ::stat(parts.folder.c_str(), &status) == 0) {
            return Identity{status.st_dev, status.st_ino, parts.name, true};
        }
        return Identity{};
    };
    const Identity a = identify(first);
    const Identity b = identify(second);
    if (!a.known || !b.known) {
        return first == second;
    }
    return a.device == b.device && a.inode == b.inode && a.name == b.name;
}

OutputFile::OutputFile(std::string kind, Temporary temporary)
    : kind_(std::move(kind)), temporary_(temporary) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : kind_(std::move(other.kind_)), temporary_(other.temporary_),
      target_(std::move(other.target_)), finalName_(std::move(other.finalName_)),
      temporaryName_(std::move(other.temporaryName_)), folder_(other.folder_), file_(other.file_),
      pendingSlot_(other.pendingSlot_), anonymous_(other.anonymous_),
      buffer_(std::move(other.buffer_)), writeError_(other.writeError_) {
    other.folder_ = -1;
    other.file_ = -1;
    other.pendingSlot_ = -1;
    other.temporaryName_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        discard();
        kind_ = std::move(other.kind_);
        temporary_ = other.temporary_;
        target_ = std::move(other.target_);
        finalName_ = std::move(other.finalName_);
        temporaryName_ = std::move(other.temporaryName_);
        folder_ = other.folder_;
        file_ = other.file_;
        pendingSlot_ = other.pendingSlot_;
        anonymous_ = other.anonymous_;
        buffer_ = std::move(other.buffer_);
        writeError_ = other.writeError_;
        other.folder_ = -1;
        other.file_ = -1;
        other.pendingSlot_ = -1;
        other.temporaryName_.clear();
    }
    return *this;
}

OutputFile::~OutputFile() {
    discard();
}

std::string OutputFile::create(const std::string& target) {
    discard();
    target_ = target;
    auto refused = [&](const std::string& reason) {
        release();
        return "Cannot create " + kind_ + " \"" + printableName(target_) + "\": " + reason;
    };
    ResolvedTarget resolved = resolveTarget(target);
    if (!resolved.problem.empty()) {
        return refused(resolved.problem);
    }
    folder_ = ::open(resolved.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        return refused(std::strerror(errno));
    }
    finalName_ = resolved.name;

    if (temporary_ == Temporary::AnonymousWherePossible) {
        file_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file_ >= 0) {
            // It is given its name at the end through /proc; without /proc
            // the named temporary serves.
            if (::access(anonymousFileLink(file_).c_str(), F_OK) == 0) {
                anonymous_ = true;
            } else {
                ::close(file_);
                file_ = -1;
            }
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return refused(std::strerror(errno));
        }
    }
    if (file_ < 0) {
        const long longest = longestName(folder_);
        for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
            std::string name = hiddenNameFor(finalName_, longest);
            // Kept before the file exists, so that no moment leaves it unlisted.
            const int slot = keepPendingName(folder_, name);
            if (slot < 0) {
                return refused(std::strerror(EMFILE));
            }
            file_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file_ >= 0) {
                temporaryName_ = std::move(name);
                pendingSlot_ = slot;
                break;
            }
            const int error = errno;
            forgetPendingName(slot);
            if (error != EEXIST) {
                return refused(std::strerror(error));
            }
        }
        if (file_ < 0) {
            return refused(std::strerror(EEXIST));
        }
    }
    if (resolved.exists) {
        // The replacement keeps the permissions of the file it replaces.
        ::fchmod(file_, resolved.mode & 0777);
    }
    writeError_ = 0;
    buffer_.clear();
    buffer_.reserve(bufferSize);
    return {};
}

void OutputFile::write(std::string_view bytes) {
    if (file_ < 0 || writeError_ != 0) {
        return;
    }
    if (buffer_.size() + bytes.size() > bufferSize) {
        flushBuffer();
        if (bytes.size() >= bufferSize) {
            if (writeError_ == 0) {
                writeError_ = writeAll(file_, bytes.data(), bytes.size());
            }
            return;
        }
    }
    buffer_.append(bytes);
}

void OutputFile::flushBuffer() {
    if (writeError_ == 0 && !buffer_.empty()) {
        writeError_ = writeAll(file_, buffer_.data(), buffer_.size());
    }
    buffer_.clear();
}

std::string OutputFile::failure(int error) const {
    return "Cannot write " + kind_ + " \"" + printableName(target_) + "\": " + std::strerror(error);
}

std::string OutputFile::commit() {
    if (file_ < 0) {
        return failure(EBADF);
    }
    flushBuffer();
    if (writeError_ != 0) {
        std::string message = failure(writeError_);
        discard();
        return message;
    }
    // The target may have changed while the file was written: still nothing
    // but a regular file is replaced.
    bool targetExists = false;
    struct stat status {};
    if (::fstatat(folder_, finalName_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.st_mode)) {
            std::string message = "Cannot write " + kind_ + " \"" + printableName(target_) +
                                  "\": it is now " + kindOfFile(status.st_mode) +
                                  ", not a regular file";
            discard();
            return message;
        }
        targetExists = true;
    } else if (errno != ENOENT) {
        std::string message = failure(errno);
        discard();
        return message;
    }
    // A file that replaces another reaches the disk before it takes the name,
    // so a power cut cannot leave an empty file where the earlier one was. (A
    // new name has nothing to lose, and is not worth the wait.)
    if (targetExists && ::fsync(file_) != 0) {
        std::string message = failure(errno);
        discard();
        return message;
    }

    int error = 0;
    if (anonymous_) {
        const std::string link = anonymousFileLink(file_);
        bool linked = false;
        if (!targetExists) {
            // A new name: the file appears complete, or not at all.
            if (::linkat(AT_FDCWD, link.c_str(), folder_, finalName_.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                linked = true;
            } else if (errno != EEXIST) {
                error = errno;
            }
        }
        if (!linked && error == 0) {
            // Replacing a file: a hidden name first, then one move over the target.
            const long longest = longestName(folder_);
            for (int attempt = 0; attempt < 100 && temporaryName_.empty() && error == 0;
                 ++attempt) {
                std::string name = hiddenNameFor(finalName_, longest);
                const int slot = keepPendingName(folder_, name);
                if (slot < 0) {
                    error = EMFILE;
                    break;
                }
                if (::linkat(AT_FDCWD, link.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) ==
                    0) {
                    temporaryName_ = std::move(name);
                    pendingSlot_ = slot;
                } else {
                    const int linkError = errno;
                    forgetPendingName(slot);
                    if (linkError != EEXIST) {
                        error = linkError;
                    }
                }
            }
            if (error == 0 && temporaryName_.empty()) {
                error = EEXIST;
            }
        }
        if (!linked && error == 0 &&
            ::renameat(folder_, temporaryName_.c_str(), folder_, finalName_.c_str()) != 0) {
            error = errno;
        }
    } else if (::renameat(folder_, temporaryName_.c_str(), folder_, finalName_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        std::string message = failure(error);
        discard();
        return message;
    }
    // The name now belongs to the target.
    temporaryName_.clear();
    forgetPendingName(pendingSlot_);
    pendingSlot_ = -1;
    release();
    return {};
}

void OutputFile::discard() {
    if (!temporaryName_.empty() && folder_ >= 0) {
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
    }
    temporaryName_.clear();
    forgetPendingName(pendingSlot_);
    pendingSlot_ = -1;
    release();
}

void OutputFile::release() {
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    if (folder_ >= 0) {
        forgetPendingName(pendingSlot_);
        pendingSlot_ = -1;
        ::close(folder_);
        folder_ = -1;
    }
    anonymous_ = false;
    finalName_.clear();
    buffer_.clear();
    buffer_.shrink_to_fit();
    writeError_ = 0;
}

} // namespace bypass
