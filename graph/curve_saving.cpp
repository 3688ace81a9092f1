#include "graph/curve_saving.h"

#include "engine/files/output_file.h"
#include "engine/results/curve_export.h"

namespace bypass {

std::string saveCurveFile(const DrawnCurve& curve, const std::string& fileName,
                          std::string_view dateText, int pointsPerDecade) {
    const std::string shown = "\"" + printableName(fileName) + "\"";
    if (isBlankName(fileName)) {
        return "Cannot save the curve: no file name was given";
    }
    // The run's report and list file are what the curve came from; an export
    // under one of their names would destroy them.
    for (const std::string& runFile : curveRunFiles(curve.run)) {
        if (!isBlankName(runFile) && sameFile(fileName, runFile)) {
            const bool isReport = runFile == curve.run.inputs.reportFileName;
            return "Cannot save the curve as " + shown + ": it is the " +
                   (isReport ? "report file" : "capacitor list file") + " of the curve's run";
        }
    }
    if (!curveExportFormat(fileName)) {
        return "Cannot save the curve as " + shown +
               ": the name must end in .csv (CSV) or .s1p (Touchstone)";
    }
    const CurveExportBytes exported =
        curveExportBytes(curve.run, fileName, dateText, pointsPerDecade);
    if (!exported.error.empty()) {
        return "Cannot save the curve as " + shown + ": " + exported.error;
    }
    OutputFile file("curve file");
    if (std::optional<FileProblem> problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(exported.bytes);
    const std::optional<FileProblem> problem = file.commit();
    return problem ? problem->message() : std::string();
}

} // namespace bypass
