// Where an output file goes: the target's name taken apart and resolved
// through links, checked before anything is created, and the hidden names
// made beside it. Used by the output writer only.
#pragma once

#include <sys/types.h>

#include <string>

namespace bypass {

struct FolderAndName {
    std::string folder;
    std::string name;
};

FolderAndName splitName(const std::string& path);

// The longest name the open folder takes.
long longestName(int folder);

// Where a target is written, or why it cannot be.
struct ResolvedTarget {
    std::string folder;
    std::string name; // in folder: the file replaced (a link's target) or created
    bool exists = false;
    mode_t mode = 0;
    std::string problem;
};

ResolvedTarget resolveTarget(const std::string& target);

// A hidden name beside the target that fits the folder's longest name:
// ".<name>.<8 hex digits>.tmp", the name shortened where it must be.
std::string hiddenNameFor(const std::string& name, long longest);

} // namespace bypass
