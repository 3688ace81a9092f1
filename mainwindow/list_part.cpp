/*
 * Takes one maker's data file through a fit and into the capacitor list file as new lines.
 * addMakersPart has the list file checked, then sends a SPICE model to fitModelPart, which may ask
 * the user to pick a subcircuit, and another kind of file straight to fitMakersData. The append is
 * the last step that can fail, so a refusal, a cancelled choice or a stopped fit comes before the
 * list is touched. The outcome travels in an AddedPart, which addedPartMessage turns into text.
 */
#include "mainwindow/list_part.h"

#include "engine/analysis/makers_data.h"
#include "engine/files/list_append.h"
#include "engine/files/output_file.h"
#include "engine/files/spice_model.h"

namespace bypass {

namespace {

std::string blankListMessage() {
    return "Add Part from Maker's Data adds a line to the capacitor list file named in Input "
           "Filename: enter the name of an existing list file there first";
}

// The fit of a model: its one part, or the one the user picks of several.
// Nothing (and no error) when the user picks none.
std::optional<MakersDataFit> fitModelPart(const std::string& partPath,
                                          const SubcircuitChooser& choose,
                                          MakersDataOptions options) {
    const SpiceModelRead read = readSpiceModelFile(partPath);
    if (!read.error.empty()) {
        MakersDataFit refused;
        refused.error = read.error;
        return refused;
    }
    const std::vector<const SpiceSubcircuit*> parts = topSubcircuits(read.model);
    // With a single part there is no question to ask, and options.subcircuit keeps its default.
    if (parts.size() > 1) {
        std::vector<std::string> names;
        names.reserve(parts.size());
        for (const SpiceSubcircuit* part : parts) {
            // The user sees printable names, while the fit gets the raw name by index: `names` and
            // `parts` must stay in the same order.
            names.push_back(printableName(part->name));
        }
        const std::optional<size_t> chosen = choose(printableName(partPath), names);
        // An index past the end counts as no choice.
        if (!chosen || *chosen >= parts.size()) {
            return std::nullopt;
        }
        options.subcircuit = parts[*chosen]->name;
    }
    return fitMakersModel(read.model, partPath, options);
}

} // namespace

std::string listFileProblem(const std::string& listPath) {
    if (isBlankName(listPath)) {
        return blankListMessage();
    }
    const std::optional<FileProblem> problem = checkListAppend(listPath);
    return problem ? problem->message() : std::string();
}

AddedPart addMakersPart(const std::string& partPath, const std::string& listPath,
                        const SubcircuitChooser& choose, const FitWatch& watch) {
    AddedPart added;
    // The list is looked at first, so that a wrong name is said before the fit.
    if (std::string problem = listFileProblem(listPath); !problem.empty()) {
        added.error = std::move(problem);
        return added;
    }
    if (sameFile(partPath, listPath)) {
        added.error = listAppendProblem(listPath, "it is the maker's data file itself").message();
        return added;
    }
    // The batch program's defaults: one capacitor, the whole band of a
    // Touchstone file, a model's default band and points.
    MakersDataOptions options;
    options.stop = watch.stop;
    options.progress = watch.progress;
    std::optional<MakersDataFit> fit;
    if (isSpiceModelName(partPath)) {
        fit = fitModelPart(partPath, choose, options);
        if (!fit) {
            added.cancelled = true;
            return added;
        }
    } else {
        fit = fitMakersData(partPath, options);
    }
    // Tested before the error, so that a stop the user asked for is not shown as a failure.
    if (fit->stopped) {
        added.cancelled = true;
        return added;
    }
    if (!fit->error.empty()) {
        added.error = fit->error;
        return added;
    }
    if (std::optional<FileProblem> problem = appendListLines(listPath, fit->listLines)) {
        added.error = problem->message();
        return added;
    }
    for (const std::string& line : fit->listLines) {
        added.listLine += (added.listLine.empty() ? "" : "\n") + line;
    }
    added.summary = fit->summary;
    // addedPartMessage puts its own blank line after the summary, so one closing newline is taken
    // off.
    if (!added.summary.empty() && added.summary.back() == '\n') {
        added.summary.pop_back();
    }
    return added;
}

// Not meant for a cancelled outcome, whose `error` is empty too: test `cancelled` first.
std::string addedPartMessage(const AddedPart& part, const std::string& listPath) {
    if (!part.error.empty()) {
        return part.error;
    }
    return part.summary + "\n\nAdded to \"" + printableName(listPath) + "\":\n" + part.listLine;
}

} // namespace bypass
