/*
 * Writes a report through a temporary file that takes the target's name only at the end. The calls
 * run create, any number of writes, then close; discard abandons the report at any point and also
 * runs from create and the destructor. The open stream and the temporary path are the shared
 * state: both are cleared once the file is moved or removed, so a later discard does nothing.
 * Write errors are held in writeError_ until close turns the first one into a message.
 */
#include "report_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace bypass {

namespace {

std::string failure(const char* what, const std::string& path, int error) {
    return std::string(what) + " \"" + path + "\": " + std::strerror(error);
}

// A name in the target's folder that no other file has, so that the final
// move stays on one file system and replaces the target in one step.
std::string temporaryNameFor(const std::string& path, std::mt19937_64& random) {
    std::filesystem::path target(path);
    std::string name =
        "." + target.filename().string() + "." + std::to_string(random() % 1000000000) + ".tmp";
    return (target.parent_path() / name).string();
}

} // namespace

ReportFile::~ReportFile() {
    discard();
}

std::string ReportFile::create(const std::string& path) {
    discard();
    path_ = path;
    writeError_ = 0;
    std::error_code error;
    // Opening the temporary file beside a directory could succeed, and the clash would then show
    // only at the rename in close, after the whole report was written.
    if (std::filesystem::is_directory(path, error)) {
        return failure("Cannot create report file", path, EISDIR);
    }
    std::mt19937_64 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath_ = temporaryNameFor(path, random);
        // Cleared so that the tests below do not read a code left by an earlier call.
        errno = 0;
        // "x": fail rather than reuse a file that happens to have this name.
        stream_ = std::fopen(temporaryPath_.c_str(), "wbx");
        if (stream_ != nullptr) {
            return {};
        }
        // Only a name already taken is worth another try; other reasons, such as a folder that
        // does not exist, would fail again under a new name.
        if (errno != EEXIST) {
            break;
        }
    }
    int reason = errno != 0 ? errno : EIO;
    temporaryPath_.clear();
    return failure("Cannot create report file", path, reason);
}

void ReportFile::write(std::string_view text) {
    // After the first failure later text is dropped, so the stored code stays that of the original
    // cause.
    if (stream_ == nullptr || writeError_ != 0) {
        return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
        writeError_ = errno != 0 ? errno : EIO;
    }
}

std::string ReportFile::close() {
    if (stream_ == nullptr) {
        return {};
    }
    errno = 0;
    // Buffered text may reach the disk only here or in fclose, so a full disk can first show at
    // this point although every write succeeded.
    if (std::fflush(stream_) != 0 && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    errno = 0;
    if (std::fclose(stream_) != 0 && writeError_ == 0) {
        writeError_ = errno != 0 ? errno : EIO;
    }
    // fclose releases the stream even when it fails, so the pointer must not be used again on
    // either path.
    stream_ = nullptr;
    if (writeError_ != 0) {
        std::string message = failure("Cannot write report file", path_, writeError_);
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
        return message;
    }
    std::error_code error;
    // The rename comes after fclose, so the target receives the complete file and no handle is
    // open on it during the move.
    std::filesystem::rename(temporaryPath_, path_, error);
    if (error) {
        std::string message = "Cannot write report file \"" + path_ + "\": " + error.message();
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
        return message;
    }
    temporaryPath_.clear();
    return {};
}

void ReportFile::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    // Removal follows fclose because some systems refuse to delete an open file.
    if (!temporaryPath_.empty()) {
        std::remove(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

} // namespace bypass
