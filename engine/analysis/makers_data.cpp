/*
 * Fits either kind of file and brings the results into one form. The file's name picks the route:
 * a model is read and then fitted subcircuit by subcircuit, a Touchstone file gives a single part.
 * Both add their parts through one helper, which keeps summary and list lines in the same order. A
 * failure returns a fresh result holding only the message, never some of the lines.
 */
#include "engine/analysis/makers_data.h"

#include "engine/files/file_problem.h"

namespace bypass {

namespace {

MakersDataFit refused(std::string message) {
    MakersDataFit fit;
    fit.error = std::move(message);
    return fit;
}

void addPart(MakersDataFit& fit, const std::string& subject, const TouchstonePart& part) {
    fit.summary += subject + ": " + part.summary + "\n";
    if (!part.fit.warning.empty()) {
        fit.summary += part.fit.warning + "\n";
    }
    fit.listLines.push_back(part.listLine);
}

} // namespace

MakersDataFit fitMakersModel(const SpiceModel& model, const std::string& path,
                             const MakersDataOptions& options) {
    // Only band, count and method are taken from the Touchstone options; the connection is not
    // passed on to a model.
    SpiceModelPartOptions modelOptions;
    modelOptions.band = options.part.band;
    modelOptions.pointsPerDecade = options.modelPointsPerDecade;
    modelOptions.count = options.part.count;
    modelOptions.method = options.part.method;
    modelOptions.subcircuit = options.subcircuit;
    modelOptions.stop = options.stop;
    modelOptions.progress = options.progress;
    const SpiceModelParts parts = fitSpiceModel(model, path, modelOptions);
    // Tested before the error, so a stopped run reports neither lines nor a message.
    if (parts.stopped) {
        MakersDataFit stopped;
        stopped.stopped = true;
        return stopped;
    }
    if (!parts.error.empty()) {
        return refused(parts.error);
    }
    MakersDataFit fit;
    const std::string file = printableName(path);
    fit.summary = file + ": " + modelPointsText(parts) + "\n";
    for (const SpiceModelPart& part : parts.parts) {
        // The subcircuit's name follows the file's, to tell the parts of one library apart in the
        // summary.
        addPart(fit, file + " " + printableName(part.subcircuit), part.part);
    }
    return fit;
}

MakersDataFit fitMakersData(const std::string& path, const MakersDataOptions& options) {
    if (isSpiceModelName(path)) {
        const SpiceModelRead read = readSpiceModelFile(path);
        if (!read.error.empty()) {
            return refused(read.error);
        }
        return fitMakersModel(read.model, path, options);
    }
    const TouchstonePart part = fitTouchstonePart(path, options.part);
    if (!part.error.empty()) {
        return refused(part.error);
    }
    MakersDataFit fit;
    addPart(fit, printableName(path), part);
    return fit;
}

} // namespace bypass
