/*
 * Turns a completed run into an ngspice deck file. The run's bank and net become one circuit, the
 * deck text is gathered in memory under a header naming the run's inputs, and the output file is
 * created after that text is complete. Failures are appended to the caller's error list, at most
 * one per call.
 */
#include "app/batch_spice.h"

#include "engine/files/output_file.h"
#include "engine/files/spice_deck.h"
#include "engine/net/power_net.h"

namespace bypass {

void writeSpiceDeckFile(const ResultRequest& request, const CompletedRun& run,
                        std::string_view dateText, std::vector<std::string>& errors) {
    if (request.spiceFile.empty()) {
        return;
    }
    const NetCircuit circuit = applyNet(run.net, run.bank, run.valueCount);
    std::vector<std::string> header = {"made by bypasscalc " + run.inputs.programVersion + " on " +
                                       std::string(dateText)};
    if (!run.inputs.listFileName.empty()) {
        header.push_back("capacitor list file: " + run.inputs.listFileName);
    }
    if (!run.net.fileName.empty()) {
        header.push_back("net file: " + run.net.fileName);
    }
    if (!run.inputs.comments.empty()) {
        header.push_back("comments: " + run.inputs.comments);
    }
    // Gathering the deck first means that a circuit or name the writer refuses ends the function
    // before OutputFile is touched, so no file is begun for it.
    std::string deck;
    const std::string problem =
        writeSpiceDeck(circuit, {run.range, request.pointsPerDecade}, request.spiceFile, header,
                       [&deck](std::string_view piece) { deck += piece; });
    if (!problem.empty()) {
        errors.push_back(
            FileProblem{"Cannot write SPICE deck", request.spiceFile, 0, problem}.message());
        return;
    }
    OutputFile file("SPICE deck");
    if (std::optional<FileProblem> refused = file.create(request.spiceFile)) {
        errors.push_back(refused->message());
        return;
    }
    file.write(deck);
    if (std::optional<FileProblem> failed = file.commit()) {
        errors.push_back(failed->message());
    }
}

} // namespace bypass
