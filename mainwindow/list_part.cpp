#include "mainwindow/list_part.h"

#include "engine/analysis/touchstone_part.h"
#include "engine/files/list_append.h"
#include "engine/files/output_file.h"

#include <vector>

namespace bypass {

namespace {

std::string blankListMessage() {
    return "Add Part from Touchstone adds a line to the capacitor list file named in Input "
           "Filename: enter the name of an existing list file there first";
}

} // namespace

std::string listFileProblem(const std::string& listPath) {
    if (isBlankName(listPath)) {
        return blankListMessage();
    }
    const ListText read = readListText(listPath);
    return read.problem ? read.problem->message() : std::string();
}

AddedPart addTouchstonePart(const std::string& touchstonePath, const std::string& listPath) {
    AddedPart added;
    if (isBlankName(listPath)) {
        added.error = blankListMessage();
        return added;
    }
    // The list is looked at first, so that a wrong name is said before the fit.
    const ListText before = readListText(listPath);
    if (before.problem) {
        added.error = before.problem->message();
        return added;
    }
    if (sameFile(touchstonePath, listPath)) {
        added.error = listAppendProblem(listPath, "it is the Touchstone file itself").message();
        return added;
    }
    TouchstonePartOptions options;
    options.count = 1;
    const TouchstonePart part = fitTouchstonePart(touchstonePath, options);
    if (!part.error.empty()) {
        added.error = part.error;
        return added;
    }
    if (std::optional<FileProblem> problem = appendListLines(listPath, {part.listLine})) {
        added.error = problem->message();
        return added;
    }
    added.listLine = part.listLine;
    added.summary = part.summary;
    if (!part.fit.warning.empty()) {
        added.summary += "\n" + part.fit.warning;
    }
    return added;
}

std::string addedPartMessage(const AddedPart& part, const std::string& listPath) {
    if (!part.error.empty()) {
        return part.error;
    }
    return part.summary + "\n\nAdded to \"" + printableName(listPath) + "\":\n" + part.listLine;
}

} // namespace bypass
