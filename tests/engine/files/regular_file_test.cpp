/*
 * Tests how text is cut into lines and which paths are accepted for reading. The table feeds the
 * same text to a reader twice, once directly and once through a file that is opened and then moved
 * into the reader, and expects the same lines both times. The other tests cover reading that ends
 * early or can't begin: a line over the limit, a missing path, a directory and a FIFO.
 */
#include "engine/files/regular_file.h"

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <type_traits>

namespace bypass {
namespace {

// Past 2^31 lines a signed int would overflow; the count must not.
static_assert(std::is_same_v<decltype(std::declval<LineReader>().lineNumber()), std::int64_t>);

// Copies each line, because the same view is handed in again for the next one. After the n-th line
// the reader's number must be n, so counting starts at 1.
std::vector<std::string> allLines(LineReader& reader) {
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.nextLine(line)) {
        lines.emplace_back(line);
        EXPECT_EQ(reader.lineNumber(), static_cast<std::int64_t>(lines.size()));
    }
    return lines;
}

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

class LineReaderTest : public testing::TestWithParam<LinesCase> {};

// The same lines from a file, read in 64 KiB blocks, as from the text itself.
TEST_P(LineReaderTest, CutsFileAndTextAlike) {
    const LinesCase& c = GetParam();
    // The limit, 1048576 characters, is far above the longest line in the table, 70000, so no case
    // stops because of length.
    LineReader fromText(c.text, 1 << 20);
    EXPECT_EQ(allLines(fromText), c.lines);
    // nextLine returns false at the end of the text and also on a problem; stopped tells the two
    // apart.
    EXPECT_FALSE(fromText.stopped());

    const std::filesystem::path folder = makeScratchFolder("bypass_lines");
    writeFile(folder / "f.txt", c.text);
    RegularFile file;
    ASSERT_FALSE(file.open((folder / "f.txt").string()));
    LineReader fromFile(std::move(file), 1 << 20);
    EXPECT_EQ(allLines(fromFile), c.lines);
    EXPECT_FALSE(fromFile.stopped());
    // Counts the bytes of the file, so line ends and a dropped byte order mark are included.
    EXPECT_EQ(fromFile.bytesRead(), c.text.size());
    std::filesystem::remove_all(folder);
}

const std::string longLine(70000, 'x'); // spans the first block

// CR LF is one line end, and so is a lone CR or LF: "a\r\n\rb\n\nc" gives a, empty, b, empty, c. A
// line end at the very end opens no further line. In the last row the CR is byte 65536, the last
// of the first 64 KiB block, and its LF begins the second, so the reader has to remember the CR or
// it would report an empty line between.
INSTANTIATE_TEST_SUITE_P(
    Table, LineReaderTest,
    testing::Values(LinesCase{"Empty", "", {}}, LinesCase{"LineFeeds", "a\nb\n", {"a", "b"}},
                    LinesCase{"CarriageReturnLineFeeds", "a\r\nb\r\n", {"a", "b"}},
                    LinesCase{"CarriageReturns", "a\rb\r", {"a", "b"}},
                    LinesCase{"MixedAndEmptyLines", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}},
                    LinesCase{"NoLastLineEnd", "a\nb", {"a", "b"}},
                    LinesCase{"ByteOrderMarkDropped",
                              "\xEF\xBB\xBF"
                              "a\n",
                              {"a"}},
                    LinesCase{"OnlyAByteOrderMark", "\xEF\xBB\xBF", {}},
                    LinesCase{
                        "ByteOrderMarkOnlyAtTheStart", "a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
                    LinesCase{"LineAcrossBlocks", longLine + "\r\nend", {longLine, "end"}},
                    LinesCase{"CarriageReturnLineFeedAcrossBlocks",
                              std::string(65535, 'y') + "\r\nz",
                              {std::string(65535, 'y'), "z"}}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(LineReader, ALineOverTheLimitStopsTheReadingAtItsNumber) {
    LineReader reader(std::string_view("ab\nabcdef\nx\n"), 5);
    std::string_view line;
    ASSERT_TRUE(reader.nextLine(line));
    EXPECT_EQ(line, "ab");
    // Six characters against a limit of 5: the line isn't delivered, and its number, 2, is kept
    // for the message.
    EXPECT_FALSE(reader.nextLine(line));
    EXPECT_TRUE(reader.stopped());
    EXPECT_EQ(reader.problemLine(), 2);
    EXPECT_EQ(reader.tooLong(), "the line is longer than 5 characters");
    EXPECT_FALSE(reader.nextLine(line)) << "nothing after the first problem";
}

TEST(RegularFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
    const std::filesystem::path folder = makeScratchFolder("bypass_regular");
    RegularFile file;
    std::optional<ReadFailure> missing = file.open((folder / "none").string());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->reason(), "No such file or directory");

    std::filesystem::create_directory(folder / "dir");
    std::optional<ReadFailure> directory = file.open((folder / "dir").string());
    ASSERT_TRUE(directory);
    EXPECT_TRUE(directory->notRegular());
    EXPECT_EQ(directory->reason(), "it is a directory, not a regular file");

    // A FIFO with no writer would block an ordinary open for ever.
    const std::string fifo = (folder / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The open runs on a thread of its own, so that one which blocks shows up as a timeout of the
    // wait below.
    auto opened = std::async(std::launch::async, [&] { return RegularFile().open(fifo); });
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    std::optional<ReadFailure> pipe = opened.get();
    ASSERT_TRUE(pipe);
    EXPECT_EQ(pipe->reason(), "it is a FIFO, not a regular file");
    // Still closed after the missing path and the directory were refused.
    EXPECT_FALSE(file.isOpen());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace bypass
