/*
 * Saves one curve's run under a name whose ending picks the format. The whole content is first
 * built in memory, and the output file is created only once that has succeeded. Problems come back
 * as message text, and an empty string means the file was committed.
 */
#include "graph/curve_saving.h"

#include "engine/files/output_file.h"
#include "engine/files/spice_deck.h"
#include "engine/results/curve_export.h"

namespace bypass {

namespace {

// The length test comes first because size() - 4 would wrap round for a shorter name. Only
// all-lower or all-upper endings match; ".Cir" falls through to curveExportFormat.
bool isSpiceDeckName(const std::string& name) {
    return name.size() >= 4 && (name.compare(name.size() - 4, 4, ".cir") == 0 ||
                                name.compare(name.size() - 4, 4, ".CIR") == 0);
}

// The curve's run (its bank, and its net when it had one) as an ngspice deck.
CurveExportBytes spiceDeckBytes(const CompletedRun& run, const std::string& fileName,
                                std::string_view dateText, int pointsPerDecade) {
    CurveExportBytes exported;
    if (std::string refused = checkSpiceDeckName(fileName); !refused.empty()) {
        // Keeps what follows the quoted name, three characters past the start of the separator,
        // because saveCurveFile puts the name in front itself: "\"a.cir\": reason" becomes
        // "reason".
        exported.error = refused.substr(refused.find("\": ") + 3);
        return exported;
    }
    std::vector<std::string> header = {"made by bypasscalc " + run.inputs.programVersion + " on " +
                                       std::string(dateText)};
    if (!run.inputs.listFileName.empty()) {
        header.push_back("capacitor list file: " + run.inputs.listFileName);
    }
    if (!run.inputs.comments.empty()) {
        header.push_back("comments: " + run.inputs.comments);
    }
    // The deck arrives in pieces that are gathered in bytes, so bytes may hold part of a deck when
    // error is set; callers must look at error first.
    exported.error =
        writeSpiceDeck(applyNet(run.net, run.bank, run.valueCount), {run.range, pointsPerDecade},
                       fileName, header, [&](std::string_view piece) { exported.bytes += piece; });
    return exported;
}

} // namespace

std::string saveCurveFile(const DrawnCurve& curve, const std::string& fileName,
                          std::string_view dateText, int pointsPerDecade) {
    const std::string shown = "\"" + printableName(fileName) + "\"";
    if (isBlankName(fileName)) {
        return "Cannot save the curve: no file name was given";
    }
    // The run's report, list file and net file are what the curve came from;
    // an export under one of their names would destroy them.
    for (const std::string& runFile : curveRunFiles(curve.run)) {
        // Blank names are passed over, as they stand for no file. The comparison is left to
        // sameFile rather than to the spelling, so it must stay ahead of anything that opens
        // fileName.
        if (!isBlankName(runFile) && sameFile(fileName, runFile)) {
            const char* kind = runFile == curve.run.inputs.reportFileName ? "report file"
                               : runFile == curve.run.net.fileName        ? "net file"
                                                                          : "capacitor list file";
            return "Cannot save the curve as " + shown + ": it is the " + kind +
                   " of the curve's run";
        }
    }
    CurveExportBytes exported;
    // The deck ending is tested before curveExportFormat, whose refusal leads to the message about
    // the allowed endings.
    if (isSpiceDeckName(fileName)) {
        exported = spiceDeckBytes(curve.run, fileName, dateText, pointsPerDecade);
    } else if (!curveExportFormat(fileName)) {
        return "Cannot save the curve as " + shown +
               ": the name must end in .csv (CSV), .s1p (Touchstone) or .cir (ngspice deck)";
    } else {
        exported = curveExportBytes(curve.run, fileName, dateText, pointsPerDecade);
    }
    // Returning before create() means a failed export does not touch a file already there under
    // that name.
    if (!exported.error.empty()) {
        return "Cannot save the curve as " + shown + ": " + exported.error;
    }
    OutputFile file("curve file");
    if (std::optional<FileProblem> problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(exported.bytes);
    // The result of the commit decides the answer, so success is reported only after this step.
    const std::optional<FileProblem> problem = file.commit();
    return problem ? problem->message() : std::string();
}

} // namespace bypass
