/*
 * Works out where an output file will go and refuses a target that cannot be written, creating
 * nothing on the way. A target is followed through a symbolic link first and split into folder and
 * name after that, so the folder checks apply to the place really written to. Reasons for refusal
 * travel as text in ResolvedTarget, and checkOutputTarget turns them into a FileProblem. sameFile
 * uses the same split to compare paths that may not exist yet.
 */
#include "engine/files/output_target.h"

#include "engine/files/file_problem.h"
#include "engine/files/output_file.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>

namespace bypass {

// The folder is never empty, so it can go straight to stat: "a.txt" gives "." and "a.txt",
// "/a.txt" gives "/" and "a.txt". A path that ends in a slash gives an empty name.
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
    // fpathconf returns -1 both on an error and when there is no limit; NAME_MAX stands in for
    // either.
    long longest = ::fpathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? longest : NAME_MAX;
}

// Look at problem first: folder and name are filled in only on success, while exists and mode may
// already be set when a later check of the folder fails.
ResolvedTarget resolveTarget(const std::string& target) {
    ResolvedTarget resolved;
    if (isBlankName(target)) {
        resolved.problem = "the name is empty";
        return resolved;
    }
    // A trailing slash is left out here because "out/" also splits into an empty name; it gets the
    // directory message below instead.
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
    // lstat does not follow a link, so a link whose target is gone is not mistaken for a file yet
    // to be created.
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
            // Until now status described the link; from here it describes the file behind it, so
            // the mode kept below is that file's.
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
    // For a link /tmp/a to /data/b.txt this gives the folder /data and the name b.txt.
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

std::string hiddenNameFor(const std::string& name, long longest) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp",
                  static_cast<unsigned>(random() & 0xffffffffu));
    // The suffix takes 13 bytes and the leading dot one, so a limit of 255 leaves 241 for the
    // name. Without max a tiny limit would go negative and the cast would make it huge.
    const long room = std::max(0L, longest - 1 - static_cast<long>(std::strlen(suffix)));
    size_t cut = std::min(name.size(), static_cast<size_t>(room));
    // Not inside a UTF-8 character.
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        // With a two-byte character at bytes 240 and 241, a cut at 241 would keep half of it;
        // stepping back to 240 drops it whole.
        --cut;
    }
    return "." + name.substr(0, cut) + suffix;
}

std::optional<FileProblem> checkOutputTarget(const std::string& target, std::string_view kind) {
    ResolvedTarget resolved = resolveTarget(target);
    if (resolved.problem.empty()) {
        return std::nullopt;
    }
    return FileProblem{"Cannot create " + std::string(kind), target, 0, resolved.problem};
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
        // stat follows links, so a link equals its target. lstat then catches a link whose target
        // is missing and identifies it by its own inode.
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
    // An existing path has an empty name here, so the folder "out" differs from a new file "out/x"
    // although both carry the folder's inode.
    return a.device == b.device && a.inode == b.inode && a.name == b.name;
}

} // namespace bypass
