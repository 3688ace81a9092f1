// What went wrong with a file, as a value every reader and writer returns:
// the file, what could not be done, the line where the problem is one line's,
// and the reason. Messages about files are built from it here, and only here,
// so that every file name reaches the user with its control characters shown
// as escapes (a name holding ESC or a newline must not reach a terminal raw).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bypass {

struct FileProblem {
    std::string action;    // what could not be done: "Cannot create report file"
    std::string path;      // the file, as given (escaped only when shown)
    std::int64_t line = 0; // from 1; 0 when the problem is not one line's
    std::string reason;    // the system's reason, or what is wrong in the file

    // Action "path", line N: reason (without the line when it is 0).
    std::string message() const;
};

// Whether a name is empty or holds nothing but blanks (spaces and tabs).
bool isBlankName(std::string_view name);

// Whether a name holds a control character (below 32, 127, or U+0080..U+009F).
bool holdsControlCharacter(std::string_view name);

// The name as it can be shown in a message: control characters written as
// \n, \r, \t, \xNN or \uNNNN.
std::string printableName(std::string_view name);

// The file's type in words, for a refusal: "a directory", "a FIFO", ...
const char* kindOfFile(unsigned mode);

} // namespace bypass
