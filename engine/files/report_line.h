// Building report text field by field, with the print-zone and tab moves of the
// report's line format. Every line ends with CR LF.
#pragma once

#include <string>
#include <string_view>

namespace bypass {

inline constexpr int printZoneWidth = 14;

class ReportText {
  public:
    // Writes a field directly after what the line holds so far.
    ReportText& field(std::string_view text);
    // Moves to the next print zone (columns 1, 15, 29, ...): pads with blanks up
    // to the first zone start after the current column, so at least one blank is
    // added and a move made at a zone start skips a whole zone.
    ReportText& zone();
    // Moves to column n (counted from 1): pads with blanks up to it, or, when the
    // line already reaches column n, ends the line and pads the next one.
    ReportText& tabTo(int column);
    ReportText& endLine();

    // Column at which the next field starts, counted from 1.
    int column() const { return static_cast<int>(text_.size() - lineStart_) + 1; }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
    size_t lineStart_ = 0;
};

// Text with every line end (CR LF, CR alone or LF alone) written as CR LF.
std::string withCrLfLineEnds(std::string_view text);

} // namespace bypass
