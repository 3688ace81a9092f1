// Reading a file the program is given: opened without waiting (a FIFO with no
// writer would hold the program up), taken only when it is a regular file (or
// a link to one), and streamed in blocks, never read whole, with reads that a
// signal interrupts tried again. LineReader cuts the stream into numbered
// lines; the list file, list append and Touchstone readers are built on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

// Why a file could not be opened or read.
struct ReadFailure {
    int error = 0;             // errno; 0 when the file is there but not a regular file
    unsigned mode = 0;         // the file's type then (kindOfFile words it)
    bool whileReading = false; // opened, then a read failed

    bool notRegular() const { return error == 0; }
    // "No such file or directory", or "it is a FIFO, not a regular file".
    std::string reason() const;
};

class RegularFile {
  public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    ~RegularFile();

    // Looks at `path` before it is opened (opening a device can have effects
    // of its own), opens it without waiting, and checks again what was opened
    // (it may have been swapped meanwhile). Returns the failure, if any; the
    // file is then closed.
    std::optional<ReadFailure> open(const std::string& path);

    // Up to `size` bytes into `buffer`: how many were read, 0 at the end of
    // the file, or -1 on a failure (then failure() says why).
    std::int64_t read(char* buffer, size_t size);
    const std::optional<ReadFailure>& failure() const { return failure_; }

    bool isOpen() const { return descriptor_ >= 0; }
    std::uint64_t size() const { return size_; } // when opened

  private:
    void close();

    int descriptor_ = -1;
    std::uint64_t size_ = 0;
    std::optional<ReadFailure> failure_;
};

// Lines of a file or of text held in memory. A line ends at CR, LF or CR LF,
// or at the end of the file; a UTF-8 byte-order mark at the very start is
// dropped. Lines are counted in 64 bits.
class LineReader {
  public:
    // Reads the open file; a line may hold at most `lineLimit` characters.
    LineReader(RegularFile file, size_t lineLimit);
    // Reads text that the caller keeps alive while the reader is used.
    LineReader(std::string_view text, size_t lineLimit);
    LineReader(LineReader&&) noexcept = default;
    LineReader& operator=(LineReader&&) = delete;

    // The next line, without its line end, valid until the next call. False
    // at the end, and when reading stopped on a problem.
    bool nextLine(std::string_view& line);
    // The number of the line last given out, counted from 1.
    std::int64_t lineNumber() const { return lineNumber_; }

    // Why reading stopped before the end: a failed read (readFailure() then
    // holds it) or a line longer than the limit, "the line is longer than N
    // characters".
    bool stopped() const { return stopped_; }
    const std::optional<ReadFailure>& readFailure() const { return file_.failure(); }
    const std::string& tooLong() const { return tooLong_; }   // empty after a failed read
    std::int64_t problemLine() const { return problemLine_; } // 0 for a failed read

    std::uint64_t bytesRead() const { return bytesRead_; }

  private:
    bool refill();

    RegularFile file_;
    bool fromFile_ = false;
    size_t lineLimit_;
    std::vector<char> buffer_;
    std::string_view block_; // the bytes not yet cut into lines
    std::string partial_;    // a line that spans blocks
    bool atStart_ = true;
    bool skipLineFeed_ = false; // the last line ended at a CR
    bool atEnd_ = false;
    bool stopped_ = false;
    std::int64_t lineNumber_ = 0;
    std::int64_t problemLine_ = 0;
    std::string tooLong_;
    std::uint64_t bytesRead_ = 0;
};

} // namespace bypass
