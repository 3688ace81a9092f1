/*
 * Drives the capacitor list reader from text in memory and from files on disk. A list is read in
 * two steps on one ListFileReader: readListComments() takes the lines up to startdata, then
 * readListEntries() goes on from there and fills a CapacitorBank from slot 1. Faults among the
 * entries come back in ListEntries with a line number, whereas faults met before them show in the
 * reader's problem(). Tables of cases cover refused contents and paths that are not regular files,
 * and a scratch-folder fixture counts the bytes read to show that reading stops early.
 */
#include "engine/files/list_file.h"

#include "tests/example_list.h"
#include "tests/file_problem_text.h"

#include <gtest/gtest.h>

#include "tests/scratch_folder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace bypass {
namespace {

// What one pass over a list leaves behind; entries and bank keep their initial state when
// startdata is not found. The bank sits behind a pointer, so returning the struct moves no slots.
struct ReadList {
    bool foundStart = false;
    std::string comments;
    ListEntries entries;
    std::unique_ptr<CapacitorBank> bank = std::make_unique<CapacitorBank>();
};

// comments goes in as the text already present, and the reader adds the file's comment lines to
// it. The entries are read only after readListComments() has moved the reader past startdata.
ReadList readList(std::string_view contents, std::string comments = "") {
    ReadList read;
    ListFileReader file = listFileFromText(contents);
    read.comments = std::move(comments);
    read.foundStart = readListComments(file, read.comments);
    if (read.foundStart) {
        read.entries = readListEntries(file, *read.bank);
    }
    return read;
}

TEST(ListFile, ReadsTheSevenLineExample) {
    ReadList read = readList(exampleListText);
    ASSERT_TRUE(read.foundStart);
    ASSERT_EQ(read.entries.error, "");
    EXPECT_EQ(read.entries.valueCount, 3);
    // Counts weigh the sum: 4 x 0.1 + 2 x 10 + 1 x 0.001 = 20.401 uF.
    EXPECT_NEAR(read.entries.totalCapacitanceMicrofarads, 20.401, 1e-12);
    EXPECT_EQ(read.comments, "Decoupling for U7\r\nrev B\r\n");

    const CapacitorBank& bank = *read.bank;
    const double counts[] = {4, 2, 1};
    // Written as products because the comparison is exact: 0.1 * 1e-6 may differ in its last bit
    // from the literal 0.1e-6.
    const double capacitance[] = {0.1 * 1e-6, 10 * 1e-6, 0.001 * 1e-6};
    const double inductance[] = {1.5 * 1e-9, 2.5 * 1e-9, 0.8 * 1e-9};
    const double resistance[] = {0.05, 0.01, 0.2};
    const char* notes[] = {"0603 X7R", "", "NP0 0402"};
    const double resonanceMHz[] = {12.994947, 1.006584, 177.940636};
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(bank.count[i], counts[i - 1]) << i;
        EXPECT_EQ(bank.capacitance[i], capacitance[i - 1]) << i;
        EXPECT_EQ(bank.inductance[i], inductance[i - 1]) << i;
        EXPECT_EQ(bank.resistance[i], resistance[i - 1]) << i;
        EXPECT_EQ(bank.notes[i], notes[i - 1]) << i;
        EXPECT_NEAR(bank.resonantFrequency[i] / 1e6, resonanceMHz[i - 1], 5e-7) << i;
    }
}

TEST(ListFile, CommentsGainALineBreakOnlyWhenNotEmpty) {
    EXPECT_EQ(readList("startdata\r\n1,1,1,1").comments, "");
    EXPECT_EQ(readList("startdata\r\n1,1,1,1", "typed").comments, "typed\r\n");
    EXPECT_EQ(readList(exampleListText, "typed").comments,
              "typed\r\nDecoupling for U7\r\nrev B\r\n");
}

TEST(ListFile, OnlyAnExactStartdataAtTheLineStartBeginsTheData) {
    // Other case, a leading space or a missing letter each turn the marker into an ordinary
    // comment. Words after it do no harm, as the match covers only the start of the line.
    for (const char* contents : {"", "comment only", "StartData\r\n1,1,1,1",
                                 " startdata\r\n1,1,1,1", "startdat\r\n1,1,1,1"}) {
        EXPECT_FALSE(readList(contents).foundStart) << contents;
    }
    ReadList read = readList("startdata and more words\r\n1,1,1,1");
    EXPECT_TRUE(read.foundStart);
    EXPECT_EQ(read.entries.valueCount, 1);
}

TEST(ListFile, EveryKindOfLineEndEndsALine) {
    for (const char* contents :
         {"c\nstartdata\n1,1,1,1\n\n2,2,2,2\n", "c\rstartdata\r1,1,1,1\r\r2,2,2,2\r",
          "c\r\nstartdata\r\n1,1,1,1\r\n\r\n2,2,2,2\r\n\r\n"}) {
        ReadList read = readList(contents);
        EXPECT_EQ(read.comments, "c\r\n");
        EXPECT_EQ(read.entries.error, "");
        EXPECT_EQ(read.entries.valueCount, 2);
    }
}

TEST(ListFile, BlankLinesAreSkippedAndFieldsReadTheLeadingNumber) {
    ReadList read = readList("startdata\n  \t \n 2 , 0.1 uF, 1nH, 0.05 ohm, a,b , c\n\n");
    ASSERT_EQ(read.entries.error, "");
    EXPECT_EQ(read.entries.valueCount, 1);
    EXPECT_EQ(read.bank->count[1], 2);
    EXPECT_EQ(read.bank->capacitance[1], 0.1 * 1e-6);
    // Commas inside the note are dropped and the blanks around them stay, which is where the two
    // spaces before c come from.
    EXPECT_EQ(read.bank->notes[1], " ab  c");
}

TEST(ListFile, NotValidUtf8IsReadAsLatin1) {
    // The bytes FC and B5 do not form valid UTF-8 here, so they become the two-byte forms of the
    // same Latin-1 characters. The literals are split before F because a hex escape would swallow
    // it as another digit.
    ReadList read = readList("Kondensator f\xfcr U7\nstartdata\n1,1,1,1,\xb5"
                             "F\n");
    EXPECT_EQ(read.comments, "Kondensator f\xc3\xbcr U7\r\n");
    EXPECT_EQ(read.bank->notes[1], "\xc2\xb5"
                                   "F");
    // Valid UTF-8 stays as it is, without a byte-order mark.
    EXPECT_EQ(readList("\xef\xbb\xbf\xc2\xb5 note\nstartdata\n1,1,1,1").comments,
              "\xc2\xb5 note\r\n");
}

// line counts from 1 at the top of the file, blank and comment lines included, and is 0 where no
// single line is at fault. message need only occur somewhere in the error.
struct ListErrorCase {
    const char* name;
    std::string contents;
    int line;
    const char* message;
};

class ListFileErrorTest : public testing::TestWithParam<ListErrorCase> {};

TEST_P(ListFileErrorTest, RefusesWhatTheSweepCannotTake) {
    const ListErrorCase& c = GetParam();
    ListFileReader file = listFileFromText(c.contents);
    std::string comments;
    ASSERT_TRUE(readListComments(file, comments));
    auto bank = std::make_unique<CapacitorBank>();
    // A marker value that no list in the table would write. It must survive, so slots may not be
    // filled before the whole list has passed.
    bank->capacitance[1] = 42;
    ListEntries entries = readListEntries(file, *bank);
    EXPECT_EQ(entries.errorLine, c.line);
    EXPECT_NE(entries.error.find(c.message), std::string::npos) << entries.error;
    EXPECT_EQ(bank->capacitance[1], 42) << "a refused file leaves the bank as it was";
}

std::string manyLines(int count) {
    std::string text = "note\nstartdata\n";
    for (int i = 0; i < count; ++i) {
        text += "1,0.1,1,0.01\n";
    }
    return text;
}

// Several rows turn on the range of a double. 1e-320 is above zero as written, but times 1e-6 it
// underflows to 0 farads. A resistance of 1e-320 or 1e-200 vanishes when squared. 1e-200 uF with
// 1e-200 nH has a product of 0, which leaves no finite resonance. A count of 1e308 over 0.001 ohm
// passes the largest double, about 1.8e308. A list without entries is reported at its startdata
// line, and a second startdata counts as a data line with too few fields.
INSTANTIATE_TEST_SUITE_P(
    Table, ListFileErrorTest,
    testing::Values(
        ListErrorCase{"ShortLine", "startdata\n1,1,1,1\n1,1,1\n", 3, "four fields"},
        ListErrorCase{"SecondStartdata", "a\nstartdata\n1,1,1,1\nstartdata\n", 4, "four fields"},
        ListErrorCase{"TooManyEntries", manyLines(501), 503, "more than 500"},
        ListErrorCase{"ZeroCapacitance", "startdata\n1,0,1,1\n", 2, "capacitance"},
        ListErrorCase{"NegativeInductance", "startdata\n1,1,-1,1\n", 2, "inductance"},
        ListErrorCase{"NoInductance", "startdata\n1,1,x,1\n", 2, "inductance"},
        ListErrorCase{"ZeroResistance", "startdata\n1,1,1,0\n", 2, "resistance"},
        ListErrorCase{"NegativeCount", "startdata\n\n-1,1,1,1\n", 3, "count"},
        ListErrorCase{"Overflow", "startdata\n1,1E400,1,1\n", 2, "capacitance is too large"},
        ListErrorCase{"NoEntry", "c\nc\nstartdata\n\n\n", 3, "no capacitor lines"},
        ListErrorCase{"EveryCountZero", "startdata\n0,1,1,1\n0,2,2,2\n", 0, "count 0"},
        // Values above 0 as written that vanish, or break the admittance, in SI units.
        ListErrorCase{"CapacitanceZeroInFarads", "startdata\n1,1,1,1\n1,1e-320,1,1\n", 3,
                      "the capacitance is too small: it is 0 in farads"},
        ListErrorCase{"InductanceZeroInHenries", "startdata\n1,1,1e-320,1\n", 2,
                      "the inductance is too small: it is 0 in henries"},
        ListErrorCase{"ResistanceVanishesSquared", "startdata\n1,1,1,1e-320\n", 2,
                      "admittance that is not a finite number"},
        ListErrorCase{"NoResonance", "startdata\n1,1e-200,1e-200,1\n", 2,
                      "resonant frequency of this capacitance and inductance cannot be"},
        ListErrorCase{"AdmittanceOverflows", "startdata\n1e308,1000,1,0.001\n", 2,
                      "admittance that is not a finite number"},
        ListErrorCase{"UnusedEntryStillChecked", "startdata\n1,1,1,1\n0,1,1,1e-200\n", 3,
                      "admittance that is not a finite number"}),
    [](const testing::TestParamInfo<ListErrorCase>& info) { return info.param.name; });

TEST(ListFile, TinyButWorkableValuesAreRead) {
    // Far from real parts, but the sweep can take them.
    ReadList read = readList("startdata\n1,1e-12,1e-6,1e-9\n");
    ASSERT_EQ(read.entries.error, "");
    EXPECT_EQ(read.bank->capacitance[1], 1e-12 * 1e-6);
}

TEST(ListFile, FiveHundredEntriesFitTheBank) {
    ReadList read = readList(manyLines(500));
    EXPECT_EQ(read.entries.error, "");
    EXPECT_EQ(read.entries.valueCount, 500);
}

TEST(ListFile, OpenNamesThePathAndTheReason) {
    ListFileOpen missing = openListFile("/nonexistent-folder/caps.txt");
    EXPECT_NE(messageOf(missing.problem).find("/nonexistent-folder/caps.txt"), std::string::npos);
    EXPECT_NE(messageOf(missing.problem).find("No such file"), std::string::npos)
        << messageOf(missing.problem);

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "bypass_list_file_test.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << exampleListText;
    }
    ListFileOpen opened = openListFile(path.string());
    // The file can go before it is read: on POSIX systems an open file stays readable after its
    // name is removed.
    std::filesystem::remove(path);
    ASSERT_EQ(messageOf(opened.problem), "");
    std::vector<std::string> lines;
    std::string line;
    while (opened.file->nextLine(line)) {
        lines.push_back(line);
    }
    EXPECT_EQ(opened.file->problem(), "");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "4, 0.1, 1.5, 0.05,0603, X7R");
    EXPECT_EQ(lines[4], "");
}

TEST(ListFile, ALineEndSplitAcrossTwoReadsCountsOnce) {
    // The CR is the last byte of the first 64 KiB read, the LF the first of the next.
    const std::string longComment(65535, 'c');
    ReadList read = readList(longComment + "\r\nstartdata\r\n1,1,1,1\r\n\r\n1,0,1,1");
    EXPECT_EQ(read.comments, longComment + "\r\n");
    EXPECT_EQ(read.entries.errorLine, 5) << "the empty line 4 is the only one between";
}

// The reading stops at the first line at fault and takes no more of the file
// than the blocks up to it, whatever the file's size.
class ListFileStreaming : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_list_stream"); }
    void TearDown() override { std::filesystem::remove_all(folder); }

    struct Read {
        ListEntries entries;
        std::string problem;
        int problemLine = 0;
        std::uint64_t bytesRead = 0;
    };
    Read readFromFile(const std::string& contents) {
        const auto file = folder / "caps.txt";
        writeFile(file, contents);
        ListFileOpen opened = openListFile(file.string());
        EXPECT_EQ(messageOf(opened.problem), "");
        Read read;
        std::string comments;
        auto bank = std::make_unique<CapacitorBank>();
        if (readListComments(*opened.file, comments)) {
            read.entries = readListEntries(*opened.file, *bank);
        }
        // Taken after reading, whichever step it stopped in: a fault among the comment lines
        // leaves entries at its defaults and shows only here.
        read.problem = opened.file->problem();
        read.problemLine = opened.file->problemLine();
        read.bytesRead = opened.file->bytesRead();
        return read;
    }

    std::filesystem::path folder;
};

TEST_F(ListFileStreaming, AMillionEntriesStopAtThe501st) {
    Read read = readFromFile(manyLines(1000000)); // 13 MB
    EXPECT_EQ(read.entries.errorLine, 503);
    EXPECT_NE(read.entries.error.find("more than 500"), std::string::npos);
    EXPECT_LE(read.bytesRead, 2u * 65536) << "only the blocks up to line 503 are read";
}

TEST_F(ListFileStreaming, AnEndlessLineIsRefusedAtItsLimit) {
    // The last line starts after 20 bytes, so its limit is passed in the second 64 KiB block.
    Read read = readFromFile("c\nstartdata\n1,1,1,1\n" + std::string(10'000'000, '7'));
    EXPECT_EQ(read.entries.errorLine, 4);
    EXPECT_EQ(read.entries.error, "the line is longer than 65536 characters");
    EXPECT_LE(read.bytesRead, 3u * 65536);

    read = readFromFile(std::string(10'000'000, 'c'));
    EXPECT_EQ(read.problemLine, 1);
    EXPECT_EQ(read.problem, "the line is longer than 65536 characters");
}

TEST_F(ListFileStreaming, CommentLinesAreBoundedInAll) {
    std::string comments;
    for (int i = 0; i < 100000; ++i) {
        comments += std::string(99, 'c') + "\n"; // 10 MB, no "startdata"
    }
    Read read = readFromFile(comments);
    // 10591 lines hold 1048509 characters, still within the limit of 1048576; the next line takes
    // them to 1048608. Line ends are not counted, which is why the byte bound below adds 10592.
    EXPECT_EQ(read.problemLine, 10592); // 10592 x 99 characters pass 1 MiB
    EXPECT_EQ(read.problem,
              "the comment lines before 'startdata' hold more than 1048576 characters");
    EXPECT_LE(read.bytesRead, 1048576u + 10592 + 65536);
}

// Opening the list, with a time limit: a FIFO with no writer would block the
// open, and a device could be read without end.
std::string openError(const std::string& path) {
    // The task gets a thread of its own because the future from std::async would wait for it in
    // its destructor and hang with it.
    std::packaged_task<std::string()> task(
        [path] { return messageOf(openListFile(path).problem); });
    std::future<std::string> result = task.get_future();
    std::thread opener(std::move(task));
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Let a blocked FIFO open go, so the test fails rather than hangs.
        const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        // A non-blocking open for writing fails on a FIFO that has no reader. The opener is then
        // stuck on something this cannot release, and joining it would hang while destroying a
        // joinable thread terminates, so the process ends here with a message.
        if (writer < 0) {
            std::fprintf(stderr, "opening %s never returned\n", path.c_str());
            std::abort();
        }
        ::close(writer);
        opener.join();
        return "opening it did not return";
    }
    opener.join();
    return result.get();
}

// make puts the object into the scratch folder, or names one that exists, and returns the path to
// open; reason is the end of the expected message.
struct NotAListCase {
    const char* name;
    std::function<std::string(const std::filesystem::path& folder)> make;
    const char* reason;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from ListFileStreaming.
class NotAList : public ListFileStreaming, public testing::WithParamInterface<NotAListCase> {};

TEST_P(NotAList, IsRefusedWithoutWaitingOrReading) {
    const std::string path = GetParam().make(folder);
    EXPECT_EQ(openError(path), "Cannot open input file \"" + path + "\": " + GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotAList,
    testing::Values(
        NotAListCase{"FifoWithoutWriter",
                     [](const std::filesystem::path& f) {
                         ::mkfifo((f / "fifo").c_str(), 0600);
                         return (f / "fifo").string();
                     },
                     "it is a FIFO, not a regular file"},
        NotAListCase{"LinkToFifo",
                     [](const std::filesystem::path& f) {
                         ::mkfifo((f / "fifo").c_str(), 0600);
                         // The relative target is resolved from the link's own folder. The
                         // expected reason names the FIFO, so the check has to follow links.
                         std::filesystem::create_symlink("fifo", f / "caps.txt");
                         return (f / "caps.txt").string();
                     },
                     "it is a FIFO, not a regular file"},
        NotAListCase{"EndlessDevice",
                     [](const std::filesystem::path&) { return std::string("/dev/zero"); },
                     "it is a character device, not a regular file"},
        NotAListCase{"Directory", [](const std::filesystem::path& f) { return f.string(); },
                     "it is a directory, not a regular file"},
        NotAListCase{"Socket",
                     [](const std::filesystem::path& f) {
                         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
                         sockaddr_un address{};
                         address.sun_family = AF_UNIX;
                         std::snprintf(address.sun_path, sizeof address.sun_path, "%s",
                                       (f / "socket").c_str());
                         ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
                         ::close(s);
                         // bind() creates the file, and it stays after the socket is closed.
                         return (f / "socket").string();
                     },
                     "it is a socket, not a regular file"}),
    [](const testing::TestParamInfo<NotAListCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
