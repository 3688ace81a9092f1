/*
 * Checks that the text written for a capacitor list file is text the list reader takes back. One
 * group of tests turns farads, henries and ohms into lines with formatListLine and sends 400 of
 * them through ListFileReader into a CapacitorBank. The other plans an insertion with
 * planListAppend, carries it out with applyListAppend and compares whole files. A refusal is an
 * error string beside an empty text or insertion, so the error has to be looked at first.
 */
#include "engine/files/list_line.h"

#include "engine/files/list_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bypass {
namespace {

// The entries carry the error and the count, the bank the values. The unique_ptr makes the struct
// move-only, so returning it hands the bank over.
struct ReadBack {
    ListEntries entries;
    std::unique_ptr<CapacitorBank> bank = std::make_unique<CapacitorBank>();
};

ReadBack readList(std::string_view text) {
    ReadBack read;
    ListFileReader file = listFileFromText(text);
    std::string comments;
    // Both calls share one reader, so the comments have to be taken before the entries. ASSERT
    // can't stand in a function that returns a value.
    EXPECT_TRUE(readListComments(file, comments));
    read.entries = readListEntries(file, *read.bank);
    return read;
}

TEST(ListLine, IsWrittenInTheListFileUnits) {
    struct Case {
        ListLineValues values;
        const char* text;
    };
    // Capacitance is written in microfarads and inductance in nanohenries, with six significant
    // digits: 9.9987345e-8 F is 0.099987345 uF and becomes 0.0999873. A comma in the name would
    // look like a field separator and becomes an underscore; line breaks, tabs and the control
    // character are dropped.
    const Case cases[] = {
        {{1, 100e-9, 0.4e-9, 0.015, "GRM155R71C104KA88"}, "1, 0.1, 0.4, 0.015, GRM155R71C104KA88"},
        {{2.5, 9.9987345e-8, 3.8765432e-10, 0.01234567, "fit"},
         "2.5, 0.0999873, 0.387654, 0.0123457, fit"},
        {{4, 10e-12, 0.2e-9, 1.5, "10p"}, "4, 1E-05, 0.2, 1.5, 10p"},
        {{1, 2200e-6, 12e-9, 0.25, "bulk"}, "1, 2200, 12, 0.25, bulk"},
        {{0, 1e-6, 1e-9, 1, "commas, line\r\nbreaks\tand\x01 controls"},
         "0, 1, 1, 1, commas_ linebreaksand controls"},
    };
    for (const Case& c : cases) {
        ListLine line = formatListLine(c.values);
        EXPECT_EQ(line.error, "");
        EXPECT_EQ(line.text, c.text);
    }
}

TEST(ListLine, RefusesWhatTheListReaderRefuses) {
    // A count of 0 passes in the table above, but a negative or NaN count is refused. Capacitance,
    // inductance and resistance are refused at 0.
    const ListLineValues bad[] = {
        {-1, 1e-6, 1e-9, 1, ""},       {NAN, 1e-6, 1e-9, 1, ""},   {1, 0, 1e-9, 1, ""},
        {1, -1e-6, 1e-9, 1, ""},       {1, 1e-6, 0, 1, ""},        {1, 1e-6, 1e-9, 0, ""},
        {1, 1e-6, 1e-9, INFINITY, ""}, {1, INFINITY, 1e-9, 1, ""},
    };
    for (const ListLineValues& values : bad) {
        ListLine line = formatListLine(values);
        EXPECT_NE(line.error, "") << line.text;
        EXPECT_EQ(line.text, "");
    }
}

// Values over many decades, read back by the list reader: within half a unit
// of the sixth significant digit, the count exactly, the name as the notes.
TEST(ListLine, ListReaderReadsBackTheSameValues) {
    std::string text = "startdata\r\n";
    std::vector<ListLineValues> written;
    unsigned int seed = 12345;
    auto uniform = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Dropping the low 8 bits, which repeat soonest in such a generator, leaves 24 bits;
        // dividing by 2^24 gives a value from 0 to just below 1.
        return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    for (int i = 0; i < 400; ++i) {
        // Counts run from 0 to 19, with 0.5 added on every third line, and fit six digits exactly.
        // A braced list is evaluated from left to right, so the calls of uniform() keep their
        // order.
        ListLineValues values{std::floor(uniform() * 20) + (i % 3 == 0 ? 0.5 : 0),
                              std::pow(10.0, -13 + 11 * uniform()),
                              std::pow(10.0, -12 + 5 * uniform()),
                              std::pow(10.0, -5 + 6 * uniform()), "part " + std::to_string(i)};
        ListLine line = formatListLine(values);
        ASSERT_EQ(line.error, "");
        text += line.text + "\r\n";
        written.push_back(values);
    }
    ReadBack read = readList(text);
    ASSERT_EQ(read.entries.error, "");
    ASSERT_EQ(read.entries.valueCount, 400);
    for (int i = 1; i <= 400; ++i) {
        // The bank counts its entries from 1 and the vector from 0: bank entry 1 is written[0].
        const ListLineValues& v = written[static_cast<size_t>(i - 1)];
        EXPECT_EQ(read.bank->count[i], v.count);
        // Half a unit of the sixth digit weighs most when the number starts with 1: 0.000005 on
        // 1.00000 is 5e-6 of the value.
        EXPECT_NEAR(read.bank->capacitance[i], v.capacitanceFarads, 5e-6 * v.capacitanceFarads);
        EXPECT_NEAR(read.bank->inductance[i], v.inductanceHenries, 5e-6 * v.inductanceHenries);
        EXPECT_NEAR(read.bank->resistance[i], v.resistanceOhms, 5e-6 * v.resistanceOhms);
        // The reader keeps the space that follows the last comma, so "part 0" comes back as " part
        // 0".
        EXPECT_EQ(read.bank->notes[i], " " + v.name);
    }
}

TEST(ListLine, NameIsTheFileNameWithoutFolderAndExtension) {
    EXPECT_EQ(listNameFromPath("/data/murata/GRM155R71C104KA88.s2p"), "GRM155R71C104KA88");
    EXPECT_EQ(listNameFromPath("part.v2.S1P"), "part.v2");
    EXPECT_EQ(listNameFromPath("relative/dir/noext"), "noext");
}

struct AppendCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits or underscores.
    const char* name;
    std::string existing;
    std::vector<std::string> lines;
    std::string expected;
};

class ListAppendTest : public testing::TestWithParam<AppendCase> {};

TEST_P(ListAppendTest, GoesAfterTheLastEntryWithTheFilesLineEnds) {
    const AppendCase& c = GetParam();
    ListAppendPlan plan = planListAppend(c.existing, c.lines);
    ASSERT_EQ(plan.error, "");
    const std::string result = applyListAppend(c.existing, plan);
    EXPECT_EQ(result, c.expected);
    // Only text is added: everything that was there stays, in order.
    EXPECT_EQ(result.substr(0, plan.offset), c.existing.substr(0, plan.offset));
    EXPECT_EQ(result.substr(plan.offset + plan.insertion.size()), c.existing.substr(plan.offset));
}

// New lines take the line end the file already uses, and CR LF when it has none, as with the lone
// startdata. A last line without an end is closed first: in LastLineWithoutLineEnd the insertion
// goes to offset 17 and starts with the missing line feed. In a Latin-1 file the bytes C2 B5
// become the single byte B5, and the euro sign, which Latin-1 lacks, becomes a question mark.
INSTANTIATE_TEST_SUITE_P(
    Table, ListAppendTest,
    testing::Values(AppendCase{"CarriageReturnLineFeed",
                               "c\r\nstartdata\r\n1,1,1,1\r\n",
                               {"2, 2, 2, 2, n"},
                               "c\r\nstartdata\r\n1,1,1,1\r\n2, 2, 2, 2, n\r\n"},
                    AppendCase{"LineFeed",
                               "startdata\n1,1,1,1\n",
                               {"2, 2, 2, 2, n"},
                               "startdata\n1,1,1,1\n2, 2, 2, 2, n\n"},
                    AppendCase{"CarriageReturn",
                               "startdata\r1,1,1,1\r",
                               {"2, 2, 2, 2, n"},
                               "startdata\r1,1,1,1\r2, 2, 2, 2, n\r"},
                    AppendCase{"LastLineWithoutLineEnd",
                               "startdata\n1,1,1,1",
                               {"2, 2, 2, 2, n"},
                               "startdata\n1,1,1,1\n2, 2, 2, 2, n\n"},
                    AppendCase{"BlankLinesAfterTheLastEntryStayLast",
                               "startdata\r\n1,1,1,1\r\n\r\n \t\r\n",
                               {"2, 2, 2, 2, n"},
                               "startdata\r\n1,1,1,1\r\n2, 2, 2, 2, n\r\n\r\n \t\r\n"},
                    AppendCase{"NoEntriesYet",
                               "c\r\nstartdata\r\n",
                               {"2, 2, 2, 2, n"},
                               "c\r\nstartdata\r\n2, 2, 2, 2, n\r\n"},
                    AppendCase{"OnlyAStartdataLine",
                               "startdata",
                               {"2, 2, 2, 2, n"},
                               "startdata\r\n2, 2, 2, 2, n\r\n"},
                    AppendCase{"StartdataWithoutLineEndAfterLineFeeds",
                               "c\nstartdata",
                               {"2, 2, 2, 2, n"},
                               "c\nstartdata\n2, 2, 2, 2, n\n"},
                    AppendCase{"SeveralLines",
                               "startdata\n1,1,1,1",
                               {"2, 2, 2, 2, a", "3, 3, 3, 3, b"},
                               "startdata\n1,1,1,1\n2, 2, 2, 2, a\n3, 3, 3, 3, b\n"},
                    AppendCase{"ByteOrderMark",
                               "\xEF\xBB\xBFstartdata\n",
                               {"2, 2, 2, 2, n"},
                               "\xEF\xBB\xBFstartdata\n2, 2, 2, 2, n\n"},
                    AppendCase{"Utf8StaysUtf8",
                               "\xC2\xB5 parts\nstartdata\n",
                               {"2, 2, 2, 2, \xC2\xB5"},
                               "\xC2\xB5 parts\nstartdata\n2, 2, 2, 2, \xC2\xB5\n"},
                    // A file that is not UTF-8 is read as Latin-1: the new line must be too.
                    AppendCase{"Latin1File",
                               "f\xFCr U7\nstartdata\n",
                               {"2, 2, 2, 2, \xC2\xB5 \xE2\x82\xAC"},
                               "f\xFCr U7\nstartdata\n2, 2, 2, 2, \xB5 ?\n"},
                    AppendCase{"BytesThatAreNotUtf8",
                               "startdata\n",
                               {"2, 2, 2, 2, \xFF"},
                               "startdata\n2, 2, 2, 2, ?\n"}),
    [](const testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

TEST(ListAppend, RefusesWhatTheListReaderWouldNotRead) {
    std::string full = "startdata\n";
    for (int i = 0; i < 500; ++i) {
        full += "1, 1, 1, 1\n";
    }
    struct Case {
        std::string existing;
        std::vector<std::string> lines;
        const char* reason;
    };
    // Both the existing text and the new lines have to read as a list, and the keyword must be in
    // lower case. A line break inside one added line is refused, because the text after it would
    // count as another entry.
    const Case cases[] = {
        {"", {"1, 1, 1, 1"}, "no 'startdata' line"},
        {"StartData\n1,1,1,1\n", {"1, 1, 1, 1"}, "no 'startdata' line"},
        {full, {"1, 1, 1, 1"}, "(line 502): more than 500"},
        {"startdata\n1,1\n", {"1, 1, 1, 1"}, "(line 2): a capacitor line needs four fields"},
        {"startdata\n", {"1, 1, 1"}, "(line 2): a capacitor line needs four fields"},
        {"startdata\n", {"1, 1, 1, 1\r\n2, 2, 2, 2"}, "line break"},
        {"startdata\n", {}, "no lines"},
    };
    for (const Case& c : cases) {
        ListAppendPlan plan = planListAppend(c.existing, c.lines);
        EXPECT_NE(plan.error.find(c.reason), std::string::npos) << plan.error;
        EXPECT_EQ(plan.insertion, "");
    }
}

} // namespace
} // namespace bypass
