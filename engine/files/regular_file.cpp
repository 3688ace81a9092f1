/*
 * Opens regular files through a descriptor that the object owns, and cuts their bytes, or text
 * held in memory, into lines. nextLine takes lines out of block_ and calls refill when that is
 * empty; refill reads through RegularFile::read into buffer_, which block_ then points into. Text
 * in memory is a single block, so the first refill ends it. A failed read or a line over the limit
 * sets stopped_, and nextLine gives out nothing after that.
 */
#include "engine/files/regular_file.h"

#include "engine/files/file_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace bypass {

namespace {

constexpr size_t blockSize = 65536;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

std::string ReadFailure::reason() const {
    if (notRegular()) {
        return std::string("it is ") + kindOfFile(mode) + ", not a regular file";
    }
    return std::strerror(error);
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : descriptor_(other.descriptor_), size_(other.size_), failure_(other.failure_) {
    // The source gives up the descriptor, or its destructor would close the file now held here.
    other.descriptor_ = -1;
}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
    // Without this test, assigning an object to itself would close its own file.
    if (this != &other) {
        close();
        descriptor_ = other.descriptor_;
        size_ = other.size_;
        failure_ = other.failure_;
        other.descriptor_ = -1;
    }
    return *this;
}

RegularFile::~RegularFile() {
    close();
}

void RegularFile::close() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
}

std::optional<ReadFailure> RegularFile::open(const std::string& path) {
    close();
    failure_.reset();
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return ReadFailure{errno, 0, false};
    }
    if (!S_ISREG(status.st_mode)) {
        return ReadFailure{0, static_cast<unsigned>(status.st_mode), false};
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return ReadFailure{errno, 0, false};
    }
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        // Put together before the descriptor is closed, since close may change errno.
        const ReadFailure failure =
            S_ISREG(status.st_mode) ? ReadFailure{errno, 0, false}
                                    : ReadFailure{0, static_cast<unsigned>(status.st_mode), false};
        ::close(descriptor);
        return failure;
    }
    descriptor_ = descriptor;
    size_ = static_cast<std::uint64_t>(status.st_size);
    return std::nullopt;
}

// A call may return fewer bytes than asked for, so only 0 means the end. With no file open it
// fails with EBADF, and failure() holds that too.
std::int64_t RegularFile::read(char* buffer, size_t size) {
    if (descriptor_ < 0) {
        failure_ = ReadFailure{EBADF, 0, true};
        return -1;
    }
    ssize_t got = 0;
    do {
        got = ::read(descriptor_, buffer, size);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        failure_ = ReadFailure{errno, 0, true};
        return -1;
    }
    return got;
}

LineReader::LineReader(RegularFile file, size_t lineLimit)
    : file_(std::move(file)), fromFile_(true), lineLimit_(lineLimit), buffer_(blockSize) {}

LineReader::LineReader(std::string_view text, size_t lineLimit)
    : lineLimit_(lineLimit), block_(text) {
    bytesRead_ = text.size();
}

bool LineReader::refill() {
    // Emptied first, because the read below overwrites the buffer it points into.
    block_ = {};
    if (!fromFile_ || atEnd_) {
        atEnd_ = true;
        return false;
    }
    const std::int64_t got = file_.read(buffer_.data(), buffer_.size());
    if (got < 0) {
        stopped_ = true;
        atEnd_ = true;
        return false;
    }
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    block_ = std::string_view(buffer_.data(), static_cast<size_t>(got));
    bytesRead_ += static_cast<std::uint64_t>(got);
    return true;
}

// A line that lies within one block is given out as a view into it, without a copy; only a line
// that spans blocks is gathered in partial_.
bool LineReader::nextLine(std::string_view& line) {
    if (stopped_) {
        return false;
    }
    partial_.clear();
    bool started = false;
    bool spansBlocks = false;
    while (true) {
        if (block_.empty() && !refill()) {
            // Bytes seen before the end make a last line, but an empty file, or one that ends in a
            // line end, gives no extra empty line.
            if (stopped_ || !started) {
                return false;
            }
            break; // the last line, without a line end
        }
        if (atStart_) {
            // The whole mark is in the first block unless the file is
            // shorter than it.
            atStart_ = false;
            if (block_.substr(0, byteOrderMark.size()) == byteOrderMark) {
                block_.remove_prefix(byteOrderMark.size());
                // The mark may have been the whole block, and the code below needs at least one
                // byte, so the loop checks for an empty block again.
                continue;
            }
        }
        // A CR can be the last byte of one block and its LF the first of the next, so the skip
        // waits until the next byte is there.
        if (skipLineFeed_) {
            skipLineFeed_ = false;
            if (block_.front() == '\n') {
                block_.remove_prefix(1);
                continue;
            }
        }
        started = true;
        // With no line end in the block, find_first_of gives npos and min turns it into the
        // block's size.
        const size_t end = std::min(block_.find_first_of("\r\n"), block_.size());
        // Checked before anything is appended, so partial_ never outgrows the limit. With a limit
        // of 5, "abcde" passes and "abcdef" stops the reader.
        if (partial_.size() + end > lineLimit_) {
            stopped_ = true;
            problemLine_ = lineNumber_ + 1;
            tooLong_ = "the line is longer than " + std::to_string(lineLimit_) + " characters";
            return false;
        }
        if (end < block_.size()) {
            skipLineFeed_ = block_[end] == '\r';
            if (spansBlocks) {
                partial_.append(block_.data(), end);
                line = partial_;
            } else {
                line = block_.substr(0, end);
            }
            block_.remove_prefix(end + 1);
            ++lineNumber_;
            return true;
        }
        partial_.append(block_.data(), block_.size());
        spansBlocks = true;
        block_ = {};
    }
    ++lineNumber_;
    line = partial_;
    return true;
}

} // namespace bypass
