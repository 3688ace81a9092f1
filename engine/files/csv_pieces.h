// A CSV text made row by row and handed to a sink in pieces of about 64 KiB,
// in order, so that a long table is never held whole: rows end in CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bypass {

class CsvPieces {
  public:
    // Begins the text with its header row.
    CsvPieces(std::string_view header, const std::function<void(std::string_view)>& sink)
        : sink_(sink) {
        piece_.reserve(pieceSize + 512);
        piece_ += header;
        endRow();
    }

    // The text of the row being made: its numbers and commas are added here.
    std::string& row() { return piece_; }

    // Ends the row; a full piece goes to the sink.
    void endRow() {
        piece_ += "\r\n";
        if (piece_.size() >= pieceSize) {
            sink_(piece_);
            piece_.clear();
        }
    }

    // After the last row: what is left goes to the sink.
    void finish() {
        if (!piece_.empty()) {
            sink_(piece_);
            piece_.clear();
        }
    }

  private:
    static constexpr size_t pieceSize = size_t{1} << 16;
    const std::function<void(std::string_view)>& sink_;
    std::string piece_;
};

} // namespace bypass
