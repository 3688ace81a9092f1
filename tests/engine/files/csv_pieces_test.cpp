/*
 * Feeds rows of two numbers through CsvPieces and collects what it hands to the sink, to check
 * that a long table is cut only between rows and loses nothing. piecesOf() shows the order of
 * calls: header at construction, row() and endRow() in pairs, then finish().
 */
#include "engine/files/csv_pieces.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bypass {
namespace {

std::vector<std::string> piecesOf(int rows) {
    std::vector<std::string> pieces;
    const std::function<void(std::string_view)> sink = [&](std::string_view piece) {
        // The view is copied at once, so the pieces last beyond the call.
        pieces.emplace_back(piece);
    };
    CsvPieces csv("a,b", sink);
    for (int i = 0; i < rows; ++i) {
        csv.row() += std::to_string(i) + "," + std::to_string(2 * i);
        csv.endRow();
    }
    csv.finish();
    return pieces;
}

TEST(CsvPieces, AHeaderAloneIsOnePiece) {
    EXPECT_EQ(piecesOf(0), std::vector<std::string>{"a,b\r\n"});
}

// Every piece but the last holds 64 KiB or more and ends with a whole row;
// joined, they are the text row by row.
TEST(CsvPieces, ALongTableComesInWholeRowsInOrder) {
    // These rows come to about 500 KB, several times the 64 KiB that a piece holds at least, so
    // cuts fall in the middle of the table.
    const int rows = 40000;
    const std::vector<std::string> pieces = piecesOf(rows);
    ASSERT_GT(pieces.size(), 2u);
    std::string joined;
    for (size_t k = 0; k < pieces.size(); ++k) {
        if (k + 1 < pieces.size()) {
            EXPECT_GE(pieces[k].size(), size_t{1} << 16);
        }
        EXPECT_FALSE(pieces[k].empty());
        EXPECT_EQ(pieces[k].substr(pieces[k].size() - 2), "\r\n");
        joined += pieces[k];
    }
    std::string expected = "a,b\r\n";
    for (int i = 0; i < rows; ++i) {
        expected += std::to_string(i) + "," + std::to_string(2 * i) + "\r\n";
    }
    EXPECT_EQ(joined, expected);
}

} // namespace
} // namespace bypass
