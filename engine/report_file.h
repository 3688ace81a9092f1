// The report file on disk. It is written to a temporary file beside the target
// and moved into place only when the run closes it, so a run that stops or
// fails never leaves a half-written report, and an earlier report of that name
// stays as it was until then.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace bypass {

class ReportFile {
  public:
    ReportFile() = default;
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
    ~ReportFile(); // an unclosed report is discarded

    // Starts the report for `path`. Returns an empty text, or a message naming
    // the path and the system's reason.
    std::string create(const std::string& path);

    // Appends text. A failure is remembered and reported by close().
    void write(std::string_view text);

    // Finishes the file and moves it into place, replacing any file of that
    // name. Returns an empty text, or a message with the path and the reason;
    // on failure nothing replaces the target.
    std::string close();

    // Throws the unfinished report away.
    void discard();

    bool isOpen() const { return stream_ != nullptr; }

  private:
    std::string path_;
    std::string temporaryPath_;
    std::FILE* stream_ = nullptr;
    int writeError_ = 0; // errno of the first failed write
};

} // namespace bypass
