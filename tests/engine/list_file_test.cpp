/*
 * Runs list file texts through listFileFromText, readListComments and readListEntries and checks
 * the comments, the entries and the capacitor bank that come out. The order is fixed: the comment
 * step looks for the startdata line, and the entries are read from the same lines object only once
 * it was found. Most tests go through one helper, while the error table makes the calls itself so
 * that it can mark the bank beforehand. One test also writes a real file to the temporary folder
 * and opens it.
 */
#include "list_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace bypass {
namespace {

// Two comment lines, the start line and three entries with a blank line between them, seven lines
// in all. The last line has no line end, and the notes come once as two fields, once not at all
// and once as one field.
const char* const exampleFile = "Decoupling for U7\r\n"
                                "rev B\r\n"
                                "startdata\r\n"
                                "4, 0.1, 1.5, 0.05,0603, X7R\r\n"
                                "\r\n"
                                "2, 10, 2.5, 0.01\r\n"
                                "1,0.001,0.8,0.2,NP0 0402";

// What one reading leaves behind. entries and bank keep their initial state when no start line was
// found. The bank sits on the heap, so returning the struct moves a pointer and not the arrays.
struct ReadList {
    bool foundStart = false;
    std::string comments;
    ListEntries entries;
    std::unique_ptr<CapacitorBank> bank = std::make_unique<CapacitorBank>();
};

// comments stands for text that was there before the file was read; readListComments gets it by
// reference and adds to it.
ReadList readList(std::string_view contents, std::string comments = "") {
    ReadList read;
    ListFileLines file = listFileFromText(contents);
    read.comments = std::move(comments);
    read.foundStart = readListComments(file, read.comments);
    if (read.foundStart) {
        read.entries = readListEntries(file, *read.bank);
    }
    return read;
}

TEST(ListFile, ReadsTheSevenLineExample) {
    ReadList read = readList(exampleFile);
    ASSERT_TRUE(read.foundStart);
    ASSERT_EQ(read.entries.error, "");
    EXPECT_EQ(read.entries.valueCount, 3);
    // Count times capacitance, summed: 4 * 0.1 + 2 * 10 + 1 * 0.001 = 20.401.
    EXPECT_NEAR(read.entries.totalCapacitanceMicrofarads, 20.401, 1e-12);
    EXPECT_EQ(read.comments, "Decoupling for U7\r\nrev B\r\n");

    const CapacitorBank& bank = *read.bank;
    const double counts[] = {4, 2, 1};
    // Written as products because the checks below compare exactly: 0.1 * 1e-6 in doubles need not
    // be the same bits as the literal 1e-7.
    const double capacitance[] = {0.1 * 1e-6, 10 * 1e-6, 0.001 * 1e-6};
    const double inductance[] = {1.5 * 1e-9, 2.5 * 1e-9, 0.8 * 1e-9};
    const double resistance[] = {0.05, 0.01, 0.2};
    const char* notes[] = {"0603 X7R", "", "NP0 0402"};
    // 1 / (2 pi sqrt(L C)), rounded to six decimals, hence the tolerance of half a unit in the
    // last one. The first: sqrt(1.5e-9 * 0.1e-6) = 1.2247e-8, which gives 12.99 MHz.
    const double resonanceMHz[] = {12.994947, 1.006584, 177.940636};
    // The bank counts its entries from 1, the expected arrays from 0.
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
    EXPECT_EQ(readList(exampleFile, "typed").comments, "typed\r\nDecoupling for U7\r\nrev B\r\n");
}

TEST(ListFile, OnlyAnExactStartdataAtTheLineStartBeginsTheData) {
    // Other case, a leading blank and a missing letter each keep the line from counting as the
    // start. Text behind the word does no harm, as the check after the loop shows.
    for (const char* contents : {"", "comment only", "StartData\r\n1,1,1,1",
                                 " startdata\r\n1,1,1,1", "startdat\r\n1,1,1,1"}) {
        EXPECT_FALSE(readList(contents).foundStart) << contents;
    }
    ReadList read = readList("startdata and more words\r\n1,1,1,1");
    EXPECT_TRUE(read.foundStart);
    EXPECT_EQ(read.entries.valueCount, 1);
}

TEST(ListFile, EveryKindOfLineEndEndsALine) {
    // LF, CR and CR LF in turn, each with a blank line between the entries. The comments come back
    // with CR LF whichever the file used.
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
    // Units behind a number are ignored. What follows the fourth comma is the note: its commas go
    // and its blanks stay, so " a,b , c" becomes " ab  c".
    ReadList read = readList("startdata\n  \t \n 2 , 0.1 uF, 1nH, 0.05 ohm, a,b , c\n\n");
    ASSERT_EQ(read.entries.error, "");
    EXPECT_EQ(read.entries.valueCount, 1);
    EXPECT_EQ(read.bank->count[1], 2);
    EXPECT_EQ(read.bank->capacitance[1], 0.1 * 1e-6);
    EXPECT_EQ(read.bank->notes[1], " ab  c");
}

TEST(ListFile, NotValidUtf8IsReadAsLatin1) {
    // A lone 0xFC is no valid UTF-8, so it is taken as Latin-1 and comes out as the two bytes C3
    // BC. The literals are split before the F because a hex escape would otherwise take it as one
    // more digit.
    ReadList read = readList("Kondensator f\xfcr U7\nstartdata\n1,1,1,1,\xb5"
                             "F\n");
    EXPECT_EQ(read.comments, "Kondensator f\xc3\xbcr U7\r\n");
    EXPECT_EQ(read.bank->notes[1], "\xc2\xb5"
                                   "F");
    // Valid UTF-8 stays as it is, without a byte-order mark.
    EXPECT_EQ(readList("\xef\xbb\xbf\xc2\xb5 note\nstartdata\n1,1,1,1").comments,
              "\xc2\xb5 note\r\n");
}

// line counts from 1 over the whole file, comments included, and is 0 when the error belongs to no
// single line. message need only be part of the error text.
struct ListErrorCase {
    const char* name;
    std::string contents;
    int line;
    const char* message;
};

class ListFileErrorTest : public testing::TestWithParam<ListErrorCase> {};

TEST_P(ListFileErrorTest, RefusesWhatTheSweepCannotTake) {
    const ListErrorCase& c = GetParam();
    ListFileLines file = listFileFromText(c.contents);
    std::string comments;
    ASSERT_TRUE(readListComments(file, comments));
    auto bank = std::make_unique<CapacitorBank>();
    // A marker in the first entry. Cases such as ShortLine have a good line before the bad one, so
    // storing entries while still reading would overwrite it.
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
        ListErrorCase{"EveryCountZero", "startdata\n0,1,1,1\n0,2,2,2\n", 0, "count 0"}),
    [](const testing::TestParamInfo<ListErrorCase>& info) { return info.param.name; });

// The upper limit from the accepted side; the table above has the refusal at 501.
TEST(ListFile, FiveHundredEntriesFitTheBank) {
    ReadList read = readList(manyLines(500));
    EXPECT_EQ(read.entries.error, "");
    EXPECT_EQ(read.entries.valueCount, 500);
}

TEST(ListFile, OpenNamesThePathAndTheReason) {
    ListFileOpen missing = openListFile("/nonexistent-folder/caps.txt");
    EXPECT_NE(missing.error.find("/nonexistent-folder/caps.txt"), std::string::npos);
    EXPECT_NE(missing.error.find("No such file"), std::string::npos) << missing.error;

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / "bypass_list_file_test.txt";
    {
        // Binary mode keeps the CR LF pairs as they are on platforms that translate line ends. The
        // enclosing block closes the stream, so the text is on disk before it is opened for
        // reading.
        std::ofstream out(path, std::ios::binary);
        out << exampleFile;
    }
    ListFileOpen opened = openListFile(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(opened.error, "");
    EXPECT_EQ(opened.file.lines.size(), 7u);
    EXPECT_EQ(opened.file.lines[3], "4, 0.1, 1.5, 0.05,0603, X7R");
}

} // namespace
} // namespace bypass
