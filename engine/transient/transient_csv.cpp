#include "engine/transient/transient_csv.h"

#include "engine/numbers/number_text.h"

namespace bypass {

std::string timePointsCsv(std::string_view header, const std::vector<TimePoint>& points) {
    std::string text(header);
    text += "\r\n";
    for (const TimePoint& point : points) {
        text += shortestNumberText(point.timeSeconds);
        text += ',';
        text += shortestNumberText(point.value);
        text += "\r\n";
    }
    return text;
}

} // namespace bypass
