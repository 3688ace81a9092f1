// The report file on disk, written through an OutputFile: to a temporary file
// beside the target, moved into place only when the run closes it, so a run
// that stops or fails never leaves a half-written report, and an earlier report
// of that name stays as it was until then.
#pragma once

#include "engine/files/output_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace bypass {

class ReportFile {
  public:
    // Starts the report for `path`. Returns nothing, or the problem naming
    // the path and the system's reason; then nothing was created.
    std::optional<FileProblem> create(const std::string& path) { return file_.create(path); }

    // Appends text. A failure is remembered and reported by close().
    void write(std::string_view text) { file_.write(text); }

    // Finishes the file and moves it into place, replacing any file of that
    // name. Returns nothing, or the problem with the path and the reason; on
    // failure nothing replaces the target.
    std::optional<FileProblem> close() { return file_.isOpen() ? file_.commit() : std::nullopt; }

    // Throws the unfinished report away (also done when it is destroyed).
    void discard() { file_.discard(); }

    bool isOpen() const { return file_.isOpen(); }

  private:
    OutputFile file_{"report file"};
};

} // namespace bypass
