#include "app/batch_fit.h"

#include "engine/files/list_append.h"
#include "engine/files/output_file.h"
#include "engine/files/spice_model.h"

namespace bypass {

FitOutcome runFit(const FitRequest& request) {
    FitOutcome outcome;
    auto refuse = [&](const std::string& message) {
        outcome.exitStatus = 1;
        outcome.out.clear();
        outcome.err = message + "\n";
        return outcome;
    };
    const bool appending = !request.appendList.empty();
    if (appending) {
        if (std::optional<FileProblem> refused = checkListAppend(request.appendList)) {
            return refuse(refused->message());
        }
        for (const std::string& file : request.files) {
            if (sameFile(file, request.appendList)) {
                return refuse("--fit \"" + printableName(file) + "\" and --append \"" +
                              printableName(request.appendList) +
                              "\" name the same file; the lines go to a capacitor list file");
            }
        }
    }

    // Every file is fitted before anything is printed or written: one that
    // cannot be read leaves the list as it was.
    std::vector<std::string> lines;
    for (const std::string& file : request.files) {
        if (isSpiceModelName(file)) {
            SpiceModelPartOptions model;
            model.band = request.part.band;
            model.pointsPerDecade = request.modelPointsPerDecade;
            model.count = request.part.count;
            model.method = request.part.method;
            model.subcircuit = request.subcircuit;
            const SpiceModelParts parts = fitSpiceModelParts(file, model);
            if (!parts.error.empty()) {
                return refuse(parts.error);
            }
            outcome.err += printableName(file) + ": " + modelPointsText(parts) + "\n";
            for (const SpiceModelPart& part : parts.parts) {
                outcome.err += printableName(file) + " " + printableName(part.subcircuit) + ": " +
                               part.part.summary + "\n";
                if (!part.part.fit.warning.empty()) {
                    outcome.err += part.part.fit.warning + "\n";
                }
                lines.push_back(part.part.listLine);
            }
            continue;
        }
        const TouchstonePart part = fitTouchstonePart(file, request.part);
        if (!part.error.empty()) {
            return refuse(part.error);
        }
        outcome.err += printableName(file) + ": " + part.summary + "\n";
        if (!part.fit.warning.empty()) {
            outcome.err += part.fit.warning + "\n";
        }
        lines.push_back(part.listLine);
    }

    if (appending) {
        if (std::optional<FileProblem> refused = appendListLines(request.appendList, lines)) {
            return refuse(refused->message());
        }
    }
    for (const std::string& line : lines) {
        outcome.out += line + "\n";
    }
    return outcome;
}

} // namespace bypass
