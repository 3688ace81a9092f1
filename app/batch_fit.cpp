/*
 * Fits each requested file to capacitor list lines and returns the exit status and the texts for
 * both output streams, without printing them itself. The list to append to is checked first, then
 * the files are fitted in the order given, then the list is replaced, and the lines become output
 * text last. A refusal at any step returns at once with status 1 and no lines.
 */
#include "app/batch_fit.h"

#include "engine/analysis/makers_data.h"
#include "engine/files/list_append.h"
#include "engine/files/output_file.h"

namespace bypass {

FitOutcome runFit(const FitRequest& request) {
    FitOutcome outcome;
    auto refuse = [&](const std::string& message) {
        outcome.exitStatus = 1;
        outcome.out.clear();
        // Replaces the summaries gathered so far, so the refusal stands alone on standard error.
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
    MakersDataOptions options;
    options.part = request.part;
    options.subcircuit = request.subcircuit;
    options.modelPointsPerDecade = request.modelPointsPerDecade;
    std::vector<std::string> lines;
    for (const std::string& file : request.files) {
        const MakersDataFit fit = fitMakersData(file, options);
        if (!fit.error.empty()) {
            return refuse(fit.error);
        }
        outcome.err += fit.summary;
        lines.insert(lines.end(), fit.listLines.begin(), fit.listLines.end());
    }

    if (appending) {
        if (std::optional<FileProblem> refused = appendListLines(request.appendList, lines)) {
            return refuse(refused->message());
        }
    }
    // Appended lines are returned for printing as well, and only after the append has succeeded.
    for (const std::string& line : lines) {
        outcome.out += line + "\n";
    }
    return outcome;
}

} // namespace bypass
