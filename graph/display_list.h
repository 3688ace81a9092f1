// What has been drawn on a canvas since it was last erased, as a list of
// drawing operations, so that a window can draw the same picture afresh at its
// own screen's resolution instead of shrinking the canvas's image.
//
// The list stays small whatever a run computes: a line that continues the last
// one down or up the same pixel column widens it instead of adding an item, so
// a dense curve costs a few items per pixel column, not one per point. Past
// a limit the list gives up and says so; the image still holds everything.
//
// Every run prints the frame's texts again at the same places. On the canvas
// that changes nothing, but smoothed text drawn twice comes out darker, so
// a text printed again over its own copy takes that copy's place at the end.
#pragma once

#include <QHash>
#include <QPoint>
#include <QRgb>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bypass {

struct DisplayItem {
    // Covered: a text printed again later at the same place in the same colour.
    enum class Kind : std::uint8_t { Line, Text, Covered };
    Kind kind = Kind::Line;
    QRgb colour = 0;
    // Line: the canvas pixels (column, row) that hold its two ends, both drawn.
    // Text: the top-left corner of its line box in twips, in (x1, y1).
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
    // Text: its place in DisplayList::texts().
    std::uint32_t text = 0;
};

class DisplayList {
  public:
    // About 28 MB of items: hundreds of overlaid runs.
    static constexpr std::size_t defaultLimit = std::size_t{1} << 20;

    explicit DisplayList(std::size_t limit = defaultLimit) : limit_(limit) {}

    void addLine(QPoint from, QPoint to, QRgb colour);
    void addText(float xTwips, float yTwips, QRgb colour, const QString& text);
    // Forgets everything: the canvas has been erased.
    void clear();

    const std::vector<DisplayItem>& items() const { return items_; }
    const std::vector<QString>& texts() const { return texts_; }
    // True when more was drawn than the list holds: it is then empty and stays
    // so until cleared, and only the canvas's image shows the drawing.
    bool overflowed() const { return overflowed_; }

    // Copies other's content into this list's own buffers where they fit.
    void assign(const DisplayList& other);

    struct TextKey {
        QString text;
        float x;
        float y;
        QRgb colour;
        bool operator==(const TextKey&) const = default;
    };

  private:
    bool roomForOneMore();

    std::size_t limit_;
    std::vector<DisplayItem> items_;
    std::vector<QString> texts_;
    // Where each text that is not covered stands in items_.
    QHash<TextKey, std::size_t> textItems_;
    bool overflowed_ = false;
};

size_t qHash(const DisplayList::TextKey& key, size_t seed = 0);

} // namespace bypass
