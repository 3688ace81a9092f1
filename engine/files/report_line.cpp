/*
 * Builds report lines by appending to one string, with columns counted from the last endLine().
 */
#include "engine/files/report_line.h"

namespace bypass {

// A line break inside the text does not reset the column; endLine() must follow before zone() or
// tabTo() is used again.
ReportText& ReportText::field(std::string_view text) {
    text_ += text;
    return *this;
}

ReportText& ReportText::zone() {
    // With zones 10 wide, column 10 would move to 11, and column 11 to 21.
    int next = ((column() - 1) / printZoneWidth + 1) * printZoneWidth + 1;
    text_.append(static_cast<size_t>(next - column()), ' ');
    return *this;
}

ReportText& ReportText::tabTo(int column) {
    // The line "reaches" column n when its last character stands there or beyond.
    if (this->column() > column) {
        endLine();
    }
    // The column must be at least 1, or this count would be negative.
    text_.append(static_cast<size_t>(column - this->column()), ' ');
    return *this;
}

ReportText& ReportText::endLine() {
    text_ += "\r\n";
    lineStart_ = text_.size();
    return *this;
}

std::string withCrLfLineEnds(std::string_view text) {
    std::string result;
    result.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            result += "\r\n";
            // CR LF counts as one break, so text that already has it stays unchanged.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else if (c == '\n') {
            result += "\r\n";
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace bypass
