// How a run ended: the one result that the main window turns into a message
// box (or the graph) and the batch program into its exit status.
#pragma once

#include "engine/files/file_problem.h"

#include <string>

namespace bypass {

// A file that could not be opened, created, read or written, and why.
using FileError = FileProblem;

class RunOutcome {
  public:
    enum class Kind {
        Completed, // report written, curve drawn
        Refused,   // an input the run cannot take; nothing kept
        Stopped,   // asked to stop half way; nothing kept
        Failed,    // a file error; nothing kept
    };

    static RunOutcome completed() { return RunOutcome(Kind::Completed); }
    static RunOutcome stopped() { return RunOutcome(Kind::Stopped); }
    static RunOutcome refused(std::string message);
    static RunOutcome failed(FileError error);

    Kind kind() const { return kind_; }
    bool isCompleted() const { return kind_ == Kind::Completed; }
    // What to tell the user: the refusal, or the file error's message; empty
    // for a completed or stopped run.
    const std::string& message() const { return message_; }
    // The file error of a failed run; empty otherwise.
    const FileError& fileError() const { return fileError_; }

  private:
    explicit RunOutcome(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string message_;
    FileError fileError_;
};

} // namespace bypass
