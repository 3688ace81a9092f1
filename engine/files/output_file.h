// Files the program writes (the report, pictures, exports). Each is written to
// a temporary file in the target's folder and moved over the target only when
// complete, so an earlier file of that name stays as it was until then, and a
// run that stops, fails or is killed leaves no half-written file behind.
//
// The temporary file is anonymous (O_TMPFILE) where the file system has it: it
// has no name until it is committed, so not even SIGKILL leaves it behind.
// Elsewhere it is a hidden file beside the target, removed again when the
// program is ended by SIGTERM, SIGINT or SIGHUP.
//
// Only a regular file, a symbolic link to one (the file it points to is
// replaced; the link stays) or a free name is written; anything else with the
// target's name (a folder, device, FIFO or socket) is refused before anything
// is created.
#pragma once

#include "engine/files/file_problem.h"

#include <optional>
#include <string>
#include <string_view>

namespace bypass {

// Checks, without creating anything, that `target` can be written as an
// output file. Returns nothing, or the problem: "Cannot create <kind>" and
// the reason.
std::optional<FileProblem> checkOutputTarget(const std::string& target, std::string_view kind);

// Whether two names reach the same file, through hard or symbolic links and
// any spelling of their folders; also when the file does not exist yet.
bool sameFile(const std::string& first, const std::string& second);

class OutputFile {
  public:
    enum class Temporary {
        AnonymousWherePossible,
        Named, // always the hidden named file (for file systems without O_TMPFILE, and tests)
    };

    // `kind` names the file in messages, as "report file" or "picture".
    explicit OutputFile(std::string kind, Temporary temporary = Temporary::AnonymousWherePossible);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    ~OutputFile(); // a file not committed is discarded

    // Checks the target and creates the temporary file. Returns nothing, or
    // the problem ("Cannot create <kind>"); then nothing was created.
    std::optional<FileProblem> create(const std::string& target);

    // Appends bytes. The first failure is remembered and reported by commit().
    void write(std::string_view bytes);

    // Finishes the temporary file and moves it over the target in one step.
    // Returns nothing, or the problem ("Cannot write <kind>"); then the
    // target is left as it was and the temporary is removed.
    std::optional<FileProblem> commit();

    // Throws the temporary file away; the target is left as it was.
    void discard();

    bool isOpen() const { return file_ >= 0; }
    // Whether the temporary file has no name (O_TMPFILE).
    bool isAnonymous() const { return isOpen() && anonymous_; }
    const std::string& target() const { return target_; }

  private:
    void flushBuffer();
    FileProblem failure(int error) const;
    FileProblem failure(std::string reason) const;
    void release();

    std::string kind_;
    Temporary temporary_;
    std::string target_;        // as given, for messages
    std::string finalName_;     // the name replaced, in folder_ (a link's target for a link)
    std::string temporaryName_; // the hidden name, in folder_ (named temporaries)
    int folder_ = -1;
    int file_ = -1;
    int pendingSlot_ = -1; // where the hidden name is kept for the signal handlers
    bool anonymous_ = false;
    std::string buffer_;
    int writeError_ = 0; // errno of the first failed write
};

} // namespace bypass
