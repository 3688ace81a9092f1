/*
 * Turns TOML text, held in memory or streamed from disk, into a PowerNet or into a refusal with
 * its line, key and reason. Both readers parse first and then hand the document to readParsed,
 * where a NetRefusal thrown over a bad value becomes a returned result. For a file on disk,
 * DescriptorBuffer feeds the parser and ends the stream early on a read failure or past the size
 * limit, so readNetFile asks about both before it believes the parser's outcome. checkNetEntries
 * is a separate step, because it needs the size of the bank.
 */
#include "engine/files/net_file.h"

#include "engine/files/file_problem.h"
#include "engine/files/net_quantity.h"
#include "engine/files/net_tables.h"
#include "engine/files/regular_file.h"

#include <toml++/toml.h>

#include <istream>
#include <optional>
#include <streambuf>

namespace bypass {

namespace {

// The message is built from read.key and read.reason, since both arguments have been moved from by
// then.
NetFileRead refusal(std::string_view name, int line, std::string key, std::string reason) {
    NetFileRead read;
    read.errorLine = line;
    read.key = std::move(key);
    read.reason = std::move(reason);
    read.error = netFileMessage(name, line, read.key, read.reason);
    return read;
}

NetFileRead readParsed(const toml::table& document, std::string_view name) {
    NetFileRead read;
    try {
        read.net = netFromDocument(document);
    } catch (const NetRefusal& refused) {
        // The callers' own handlers take only parse errors, so a NetRefusal has to be caught here.
        // The refusal is a fresh result whose net holds nothing from the document.
        return refusal(name, refused.line, refused.key, refused.reason);
    }
    read.net.fileName = std::string(name);
    return read;
}

NetFileRead parseError(const toml::parse_error& error, std::string_view name) {
    // A syntax error belongs to no key; with the key empty, netFileMessage leaves the key part
    // out.
    return refusal(name, static_cast<int>(error.source().begin.line), "",
                   "it is not TOML: " + std::string(error.description()));
}

// The open file handed to the TOML reader a buffer at a time, up to the size
// limit.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(RegularFile& file) : file_(file) {}

    bool tooLarge() const { return tooLarge_; }

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) {
            return traits_type::to_int_type(*gptr());
        }
        const std::int64_t got = file_.read(buffer_, sizeof buffer_);
        if (got <= 0) {
            return traits_type::eof(); // the end, or a failure the file keeps
        }
        bufferStart_ = total_;
        total_ += static_cast<size_t>(got);
        // Exactly 1 MiB still passes: 1048576 bytes fill the buffer 16 times, and one byte more
        // sets the flag.
        if (total_ > netFileMaxBytes) {
            tooLarge_ = true;
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
    }

    // The reader looks for a byte-order mark and goes back to where it
    // started: a seek within the bytes held is all it needs.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                     std::ios_base::openmode) override {
        // With 65536 bytes held from offset 65536 and 100 of them consumed, current is 65636 and
        // targets from 65536 to 131072 can be reached. Before the first read nothing is held, so
        // offset 0 is the one valid target.
        const off_type held = egptr() - eback();
        const off_type current = static_cast<off_type>(bufferStart_) + (gptr() - eback());
        off_type target = offset;
        if (direction == std::ios_base::cur) {
            target = current + offset;
        } else if (direction != std::ios_base::beg) {
            return pos_type(off_type(-1));
        }
        const off_type first = static_cast<off_type>(bufferStart_);
        if (target < first || target > first + held) {
            return pos_type(off_type(-1));
        }
        setg(eback(), eback() + (target - first), egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

  private:
    RegularFile& file_;
    char buffer_[65536];
    size_t bufferStart_ = 0; // the file offset of buffer_[0]
    size_t total_ = 0;
    bool tooLarge_ = false;
};

} // namespace

std::string netFileMessage(std::string_view name, int line, std::string_view key,
                           std::string_view reason) {
    std::string why(reason);
    if (!key.empty()) {
        why = "key \"" + printableName(key) + "\": " + why;
    }
    return FileProblem{"Error in net file", std::string(name), line, why}.message();
}

NetFileRead readNetText(std::string_view text, std::string_view name) {
    if (text.size() > netFileMaxBytes) {
        return refusal(name, 0, "", "it is larger than 1 MiB");
    }
    try {
        const toml::table document = toml::parse(text, name);
        return readParsed(document, name);
    } catch (const toml::parse_error& error) {
        return parseError(error, name);
    }
}

NetFileRead readNetFile(const std::string& path) {
    RegularFile file;
    if (std::optional<ReadFailure> failure = file.open(path)) {
        return refusal(path, 0, "", failure->reason());
    }
    DescriptorBuffer buffer(file);
    std::istream stream(&buffer);
    // To the parser a stream cut short looks like the end of the document: it may accept the part
    // it got, or blame a half-read line. Both paths below ask here first, so the real cause is
    // reported instead.
    auto streamProblem = [&]() -> std::optional<NetFileRead> {
        if (file.failure()) {
            return refusal(path, 0, "", file.failure()->reason());
        }
        if (buffer.tooLarge()) {
            return refusal(path, 0, "", "it is larger than 1 MiB");
        }
        return std::nullopt;
    };
    try {
        const toml::table document = toml::parse(stream, path);
        if (auto problem = streamProblem()) {
            return std::move(*problem);
        }
        return readParsed(document, path);
    } catch (const toml::parse_error& error) {
        if (auto problem = streamProblem()) {
            return std::move(*problem);
        }
        return parseError(error, path);
    }
}

std::string checkNetEntries(const PowerNet& net, int lastEntry) {
    for (const NetPart& part : net.parts) {
        // Only the upper bound is tested, because readPart has already refused entries below 1.
        // Entry 5 in a bank of 3 gives "entry 5 is outside the bank, which has 3 entries".
        if (part.entry > lastEntry) {
            const std::string reason =
                "entry " + std::to_string(part.entry) + " is outside the bank, which has " +
                (lastEntry == 1 ? std::string("1 entry") : std::to_string(lastEntry) + " entries");
            return netFileMessage(net.fileName, part.line, "part.entry", reason);
        }
    }
    return {};
}

} // namespace bypass
