/*
 * Builds the text of file messages and names the kind of file a mode describes. The path goes
 * through the escaping function on its way into a message. That function and the control-character
 * test share one helper for the two-byte controls, so both agree on what counts as a control
 * character.
 */
#include "engine/files/file_problem.h"

#include <sys/stat.h>

#include <cstdio>

namespace bypass {

std::string FileProblem::message() const {
    std::string message = action + " \"" + printableName(path) + "\"";
    if (line > 0) {
        message += ", line " + std::to_string(line);
    }
    return message + ": " + reason;
}

bool isBlankName(std::string_view name) {
    return name.find_first_not_of(" \t") == std::string_view::npos;
}

namespace {

// U+0080..U+009F, written in UTF-8 as C2 80 .. C2 9F.
bool isControlCharacterAt(std::string_view name, size_t i) {
    // The length is tested before the second byte is read, so a name that ends in a lone C2 is not
    // read past its end.
    return static_cast<unsigned char>(name[i]) == 0xC2 && i + 1 < name.size() &&
           static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(name[i + 1]) <= 0x9F;
}

} // namespace

bool holdsControlCharacter(std::string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || isControlCharacterAt(name, i)) {
            return true;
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
        } else if (isControlCharacterAt(name, i)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X",
                          static_cast<unsigned char>(name[i + 1]));
            shown += escaped;
            // Skips the second byte, which is already part of the escape and would otherwise be
            // copied raw after it.
            ++i;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown;
}

const char* kindOfFile(unsigned mode) {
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

} // namespace bypass
