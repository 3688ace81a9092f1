/*
 * Writes a file under a temporary identity and gives it the target's name only at the end. The
 * calls run create, write as often as needed, then commit; create opens the target's folder, and
 * later steps name files relative to that descriptor, so they stay in the same folder even if its
 * path changes. Write errors are held in writeError_ until commit. Hidden names are also listed in
 * the pending names for as long as they may need removing. Both success and failure end in
 * release, which leaves the object ready for another create.
 */
#include "engine/files/output_file.h"

#include "engine/files/output_target.h"
#include "engine/files/pending_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bypass {

namespace {

// Returns 0 or an errno value. write may take fewer bytes than asked, so the loop moves on by what
// was taken; a call interrupted by a signal is repeated. A result of 0 becomes EIO, since
// repeating it could loop forever.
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

// The /proc entry is a symbolic link to the open file, which lets linkat name a file that has no
// path of its own.
std::string anonymousFileLink(int file) {
    return "/proc/self/fd/" + std::to_string(file);
}

constexpr size_t bufferSize = 1 << 16;

} // namespace

OutputFile::OutputFile(std::string kind, Temporary temporary)
    : kind_(std::move(kind)), temporary_(temporary) {}

OutputFile::OutputFile(OutputFile&& other) noexcept
    : kind_(std::move(other.kind_)), temporary_(other.temporary_),
      target_(std::move(other.target_)), finalName_(std::move(other.finalName_)),
      temporaryName_(std::move(other.temporaryName_)), folder_(other.folder_), file_(other.file_),
      pendingSlot_(other.pendingSlot_), anonymous_(other.anonymous_),
      buffer_(std::move(other.buffer_)), writeError_(other.writeError_) {
    // The descriptors, the slot and the hidden name have one owner. Left in place, the destructor
    // of the source would close the files and remove the temporary that now belong to this object.
    other.folder_ = -1;
    other.file_ = -1;
    other.pendingSlot_ = -1;
    other.temporaryName_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    // Assigning to itself must do nothing, as discard would throw away the very file being kept.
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

std::optional<FileProblem> OutputFile::create(const std::string& target) {
    // A second create drops a file that was begun but not committed.
    discard();
    target_ = target;
    // The reason is turned into a string before release runs, so the closing calls cannot change
    // the errno it came from. target_ survives release and still names the file in the message.
    auto refused = [&](std::string reason) {
        release();
        return FileProblem{"Cannot create " + kind_, target_, 0, std::move(reason)};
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
        // Without O_EXCL here, the nameless file may be linked into the folder later, which commit
        // relies on.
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
        // Only a name already taken is worth another try; after 100 of them the create is refused
        // with EEXIST.
        for (int attempt = 0; attempt < 100 && file_ < 0; ++attempt) {
            std::string name = hiddenNameFor(finalName_, longest);
            // Kept before the file exists, so that no moment leaves it unlisted.
            const int slot = keepPendingName(folder_, name);
            // A name that cannot be listed is not used, since the signal handlers would not know
            // to remove it.
            if (slot < 0) {
                return refused(std::strerror(EMFILE));
            }
            // O_EXCL makes the call fail on an existing name, so a file of someone else is never
            // opened or cut short.
            file_ = ::openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (file_ >= 0) {
                temporaryName_ = std::move(name);
                pendingSlot_ = slot;
                break;
            }
            // Saved first, as forgetPendingName may change errno.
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
    // fchmod ignores the umask, so an earlier file with mode 0640 gives 0640 even where a new file
    // would get 0644. The mask 0777 leaves out the set-user, set-group and sticky bits.
    if (resolved.exists) {
        // The replacement keeps the permissions of the file it replaces.
        ::fchmod(file_, resolved.mode & 0777);
    }
    writeError_ = 0;
    buffer_.clear();
    buffer_.reserve(bufferSize);
    return std::nullopt;
}

void OutputFile::write(std::string_view bytes) {
    if (file_ < 0 || writeError_ != 0) {
        return;
    }
    // With 60000 bytes held and 10000 arriving, the sum passes 65536: the 60000 are written out
    // and the 10000 take their place. Flushing first also keeps the order when a large block goes
    // straight to the file.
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
    // Cleared after a failure too: commit will refuse this file, so the bytes are of no further
    // use.
    buffer_.clear();
}

FileProblem OutputFile::failure(std::string reason) const {
    return {"Cannot write " + kind_, target_, 0, std::move(reason)};
}

FileProblem OutputFile::failure(int error) const {
    return failure(std::string(std::strerror(error)));
}

std::optional<FileProblem> OutputFile::commit() {
    // Also the answer to a second commit, since the first one closes the file either way.
    if (file_ < 0) {
        return failure(EBADF);
    }
    flushBuffer();
    if (writeError_ != 0) {
        // The problem is built before discard, which resets writeError_ and may change errno. The
        // failure branches below keep the same order.
        FileProblem problem = failure(writeError_);
        discard();
        return problem;
    }
    // The target may have changed while the file was written: still nothing
    // but a regular file is replaced.
    bool targetExists = false;
    struct stat status {};
    // The link itself is examined, not what it points to, so a symbolic link put under this name
    // since create is refused.
    if (::fstatat(folder_, finalName_.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(status.st_mode)) {
            FileProblem problem = failure(std::string("it is now ") + kindOfFile(status.st_mode) +
                                          ", not a regular file");
            discard();
            return problem;
        }
        targetExists = true;
    } else if (errno != ENOENT) {
        FileProblem problem = failure(errno);
        discard();
        return problem;
    }
    // A file that replaces another reaches the disk before it takes the name,
    // so a power cut cannot leave an empty file where the earlier one was. (A
    // new name has nothing to lose, and is not worth the wait.)
    if (targetExists && ::fsync(file_) != 0) {
        FileProblem problem = failure(errno);
        discard();
        return problem;
    }

    // There are three ways to the final name: link the nameless file to a free name, link it to a
    // hidden name and rename that, or rename the named temporary.
    int error = 0;
    if (anonymous_) {
        const std::string link = anonymousFileLink(file_);
        bool linked = false;
        if (!targetExists) {
            // A new name: the file appears complete, or not at all.
            if (::linkat(AT_FDCWD, link.c_str(), folder_, finalName_.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                // EEXIST means the name was taken after the check above. It leaves error at 0, so
                // the next block goes on by way of a hidden name.
                linked = true;
            } else if (errno != EEXIST) {
                error = errno;
            }
        }
        // linkat cannot replace an existing file but renameat can, hence the two steps.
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
        // Both names are in one folder, so the rename is a single step: a reader finds either the
        // earlier file or the whole new one.
        if (!linked && error == 0 &&
            ::renameat(folder_, temporaryName_.c_str(), folder_, finalName_.c_str()) != 0) {
            error = errno;
        }
    } else if (::renameat(folder_, temporaryName_.c_str(), folder_, finalName_.c_str()) != 0) {
        error = errno;
    }
    // If a hidden name was made, discard removes it here.
    if (error != 0) {
        FileProblem problem = failure(error);
        discard();
        return problem;
    }
    // The name now belongs to the target.
    temporaryName_.clear();
    forgetPendingName(pendingSlot_);
    pendingSlot_ = -1;
    release();
    return std::nullopt;
}

void OutputFile::discard() {
    // The removal needs the folder descriptor and so comes before release; the name stays listed
    // until it is gone. A nameless file vanishes when its descriptor is closed.
    if (!temporaryName_.empty() && folder_ >= 0) {
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
    }
    temporaryName_.clear();
    forgetPendingName(pendingSlot_);
    pendingSlot_ = -1;
    release();
}

// Closes and resets but removes no file, so a hidden name must be dealt with before this is
// called.
void OutputFile::release() {
    if (file_ >= 0) {
        ::close(file_);
        file_ = -1;
    }
    if (folder_ >= 0) {
        // The slot was registered with this folder descriptor, so it is given up before the
        // descriptor closes and its number can be reused.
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
