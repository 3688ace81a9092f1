#include "engine/files/line_words.h"

#include "engine/files/spice_words.h"
#include "engine/files/touchstone_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bypass {
namespace {

struct WordsCase {
    const char* name;
    std::string text;
    std::string_view blanks;
    std::vector<std::string> words;
};

class LineWords : public testing::TestWithParam<WordsCase> {};

TEST_P(LineWords, AreTheRunsBetweenTheFormatsBlanks) {
    const WordsCase& c = GetParam();
    const std::vector<std::string_view> found = wordsBetween(c.text, c.blanks);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.end()), c.words);
    for (std::string_view word : found) {
        // Each word is a view into the line itself, not a copy.
        EXPECT_GE(word.data(), c.text.data());
        EXPECT_LE(word.data() + word.size(), c.text.data() + c.text.size());
    }
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Table, LineWords,
    testing::Values(
        WordsCase{"Empty", "", touchstoneBlanks, {}},
        WordsCase{"OnlyBlanks", " \t \t", touchstoneBlanks, {}},
        WordsCase{"OneWord", "1e9", touchstoneBlanks, {"1e9"}},
        WordsCase{"BlanksAround", "\t 1 \t 2\t", touchstoneBlanks, {"1", "2"}},
        WordsCase{"RunsOfBlanks",
                  "# MHz   S\t\tMA R 50",
                  touchstoneBlanks,
                  {"#", "MHz", "S", "MA", "R", "50"}},
        // A form feed or vertical tab is a blank to SPICE but part of a word
        // in Touchstone, as a line end is to both.
        WordsCase{"FormFeedInTouchstone", "1\f2 3\v", touchstoneBlanks, {"1\f2", "3\v"}},
        WordsCase{"FormFeedInSpice", "1\f2 3\v", spiceBlanks, {"1", "2", "3"}},
        WordsCase{"CarriageReturnIsNoBlank", "C1 a b\r", spiceBlanks, {"C1", "a", "b\r"}},
        WordsCase{"NulIsNoBlank", "a\0b c"s, touchstoneBlanks, {"a\0b"s, "c"}},
        WordsCase{"EightBitBytes",
                  "\xb5"
                  "F \xff",
                  spiceBlanks,
                  {"\xb5"
                   "F",
                   "\xff"}}),
    [](const testing::TestParamInfo<WordsCase>& info) { return info.param.name; });

TEST(SpiceTokens, JoinAValueToItsNameAcrossBlanks) {
    EXPECT_EQ(spiceTokens("R1 a b r = 10m"), (std::vector<std::string>{"R1", "a", "b", "r=10m"}));
    EXPECT_EQ(spiceTokens("C1\fa\vb c= 1u"), (std::vector<std::string>{"C1", "a", "b", "c=1u"}));
    EXPECT_EQ(spiceTokens("L1 a b l =2n"), (std::vector<std::string>{"L1", "a", "b", "l=2n"}));
    // A line that ends in "=" keeps it on the last token.
    EXPECT_EQ(spiceTokens("R1 a b r ="), (std::vector<std::string>{"R1", "a", "b", "r="}));
}

} // namespace
} // namespace bypass
