#include "engine/transient/transient_csv.h"

#include "engine/numbers/number_text.h"

namespace bypass {

namespace {

void appendPoint(std::string& text, const TimePoint& point) {
    text += shortestNumberText(point.timeSeconds);
    text += ',';
    text += shortestNumberText(point.value);
    text += "\r\n";
}

// A field as RFC 4180 writes it: in quotes, with its quotes doubled, when
// it holds a comma, a quote or a line end.
std::string csvField(const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        return field;
    }
    std::string quoted = "\"";
    for (const char c : field) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

} // namespace

std::string timePointsCsv(std::string_view header, const std::vector<TimePoint>& points) {
    std::string text(header);
    text += "\r\n";
    for (const TimePoint& point : points) {
        appendPoint(text, point);
    }
    return text;
}

std::string namedTimePointsCsv(std::string_view header, const std::vector<NamedTimePoints>& named) {
    std::string text(header);
    text += "\r\n";
    for (const NamedTimePoints& curve : named) {
        const std::string name = csvField(curve.name) + ',';
        for (const TimePoint& point : curve.points) {
            text += name;
            appendPoint(text, point);
        }
    }
    return text;
}

} // namespace bypass
