#include "headless_host.h"

#include "internal_bank.h"
#include "leading_number.h"

namespace bypass {

HeadlessHost::HeadlessHost() : graphOutput_(*canvases) {}

std::string HeadlessHost::fieldText(Field field) {
    auto found = fields_.find(field);
    return found == fields_.end() ? std::string() : found->second;
}

// Writing a field runs the main window's change rules for it: the number of
// values and capacitors per value keep the total capacitance up to date, and
// they and the resistance field put the Start caption back.
void HeadlessHost::setFieldText(Field field, const std::string& text) {
    fields_[field] = text;
    if (field == Field::Text1 || field == Field::Text2 || field == Field::Text4) {
        setStartCaption("Start");
    }
    if (field == Field::Text1 || field == Field::Text2) {
        std::optional<std::string> total =
            updateTotalCapacitance(*state, readLeadingNumber(fieldText(Field::Text1)).value,
                                   readLeadingNumber(fieldText(Field::Text2)).value);
        if (total) {
            fields_[Field::Text3] = *total;
        }
    }
    if (field == Field::Text6 && !text.empty()) {
        std::string line = "Found a " + fieldText(Field::Text5) + " at (MHz) " + text;
        resultLines.push_back(line);
        if (onResultLine) {
            onResultLine(line);
        }
    }
}

void HeadlessHost::setStartCaption(const std::string& caption) {
    startCaption = caption;
    captions.push_back(caption);
}

void HeadlessHost::showGraph() {
    graphShown = true;
    mainWindowShown = false;
}

} // namespace bypass
