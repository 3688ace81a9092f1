#include "graph/display_list.h"

#include <algorithm>

namespace bypass {

bool DisplayList::roomForOneMore() {
    if (overflowed_) {
        return false;
    }
    if (items_.size() < limit_) {
        return true;
    }
    overflowed_ = true;
    items_ = {};
    texts_ = {};
    textItems_.clear();
    return false;
}

void DisplayList::addLine(QPoint from, QPoint to, QRgb colour) {
    if (from.x() == to.x() && !items_.empty()) {
        DisplayItem& last = items_.back();
        const auto column = static_cast<float>(from.x());
        const auto top = static_cast<float>(std::min(from.y(), to.y()));
        const auto bottom = static_cast<float>(std::max(from.y(), to.y()));
        // Vertical lines are kept with y1 <= y2. One that meets or overlaps
        // the last one in its column and colour covers, together with it,
        // exactly the pixels of their joint extent.
        if (last.kind == DisplayItem::Kind::Line && last.colour == colour && last.x1 == column &&
            last.x2 == column && top <= last.y2 + 1 && bottom >= last.y1 - 1) {
            last.y1 = std::min(last.y1, top);
            last.y2 = std::max(last.y2, bottom);
            return;
        }
    }
    if (!roomForOneMore()) {
        return;
    }
    DisplayItem item;
    item.kind = DisplayItem::Kind::Line;
    item.colour = colour;
    item.x1 = static_cast<float>(from.x());
    item.y1 = static_cast<float>(from.y());
    item.x2 = static_cast<float>(to.x());
    item.y2 = static_cast<float>(to.y());
    if (item.x1 == item.x2 && item.y1 > item.y2) {
        std::swap(item.y1, item.y2);
    }
    items_.push_back(item);
}

void DisplayList::addText(float xTwips, float yTwips, QRgb colour, const QString& text) {
    if (!roomForOneMore()) {
        return;
    }
    // Printed again, a text covers its earlier copy exactly: the copy can go.
    const TextKey key{text, xTwips, yTwips, colour};
    const auto earlier = textItems_.find(key);
    if (earlier != textItems_.end()) {
        items_[earlier.value()].kind = DisplayItem::Kind::Covered;
    }
    textItems_.insert(key, items_.size());
    DisplayItem item;
    item.kind = DisplayItem::Kind::Text;
    item.colour = colour;
    item.x1 = xTwips;
    item.y1 = yTwips;
    item.text = static_cast<std::uint32_t>(texts_.size());
    texts_.push_back(text);
    items_.push_back(item);
}

void DisplayList::clear() {
    items_.clear();
    texts_.clear();
    textItems_.clear();
    overflowed_ = false;
}

void DisplayList::assign(const DisplayList& other) {
    // Vector assignment reuses the capacity this list already has.
    items_ = other.items_;
    texts_ = other.texts_;
    textItems_ = other.textItems_;
    overflowed_ = other.overflowed_;
    limit_ = other.limit_;
}

size_t qHash(const DisplayList::TextKey& key, size_t seed) {
    return qHashMulti(seed, key.text, key.x, key.y, key.colour);
}

} // namespace bypass
