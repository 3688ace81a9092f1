/*
 * Builds the contents of an impedance file in memory and leaves writing it to the caller.
 * curveExportBytes picks the format from the name, applies the power net if the run has one,
 * computes the curve and hands its points to the CSV or the Touchstone writer. Each stage that can
 * fail returns empty bytes with a message, so callers test the error first. The header lines go
 * only into the Touchstone form.
 */
#include "engine/results/curve_export.h"

#include "engine/files/touchstone.h"
#include "engine/net/power_net.h"
#include "engine/numbers/number_text.h"

#include <cctype>

namespace bypass {

namespace {

// Only the text is folded to lower case, so the ending must be passed in lower case: "Z.CSV"
// matches ".csv", but no name would match ".CSV".
bool endsWithNoCase(std::string_view text, std::string_view ending) {
    if (text.size() < ending.size()) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (size_t i = 0; i < ending.size(); ++i) {
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can give for bytes above 127.
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i]) {
            return false;
        }
    }
    return true;
}

std::string numberText(double value) {
    return shortestNumberText(value);
}

} // namespace

std::optional<CurveExportFormat> curveExportFormat(std::string_view fileName) {
    if (endsWithNoCase(fileName, ".csv")) {
        return CurveExportFormat::Csv;
    }
    if (endsWithNoCase(fileName, ".s1p")) {
        return CurveExportFormat::Touchstone;
    }
    return std::nullopt;
}

CurveExportBytes curveExportBytes(const CompletedRun& run, std::string_view fileName,
                                  std::string_view dateText, int pointsPerDecade) {
    // Settled before the curve is computed, so an unsupported name costs no calculation.
    const std::optional<CurveExportFormat> format = curveExportFormat(fileName);
    if (!format) {
        return {"", "The curve is saved as CSV (a name ending in .csv) or as Touchstone (.s1p), "
                    "not as \"" +
                        std::string(fileName) + "\""};
    }
    // Declared at this level because impedanceCurve receives a pointer to it; the circuit has to
    // live until that call returns. Without a net it stays empty and the pointer is null.
    std::optional<NetCircuit> circuit;
    if (!run.net.empty()) {
        circuit = applyNet(run.net, run.bank, run.valueCount);
    }
    const ImpedanceCurve impedance =
        impedanceCurve(run.bank, run.valueCount, run.range, run.turningPoints, pointsPerDecade,
                       circuit ? &*circuit : nullptr);
    if (!impedance.error.empty()) {
        return {"", impedance.error};
    }
    // CSV has no place for the run's details here: dateText and the header are not used on this
    // path.
    if (*format == CurveExportFormat::Csv) {
        return {impedanceCsv(impedance.points), ""};
    }
    return touchstoneImpedanceText(impedance.points,
                                   curveExportHeader(run, dateText, pointsPerDecade));
}

std::vector<std::string> curveExportHeader(const CompletedRun& run, std::string_view dateText,
                                           int pointsPerDecade) {
    const RunInputs& inputs = run.inputs;
    std::vector<std::string> header;
    // The blank belongs to the version, so a run without one leaves no trailing blank after the
    // program's name.
    header.push_back("Bypass capacitor bank impedance, bypasscalc" +
                     (inputs.programVersion.empty() ? "" : " " + inputs.programVersion));
    header.push_back("Written " + std::string(dateText));
    if (inputs.mode == RunMode::InternalBank) {
        header.push_back("Internal bank: " + numberText(inputs.requestedValueCount) +
                         " capacitor values, " + numberText(inputs.capsPerValue) +
                         " capacitors of each value, R = " + numberText(inputs.resistanceOhms) +
                         " ohm");
    } else {
        header.push_back("Capacitor list file: " + inputs.listFileName);
    }
    header.push_back("Report file: " + inputs.reportFileName);
    // The exponents are written as they are: 3 and 9 read "From 10^3 to 10^9 Hz".
    header.push_back("From 10^" + std::to_string(run.range.startExponent) + " to 10^" +
                     std::to_string(run.range.endExponent) + " Hz, " +
                     std::to_string(pointsPerDecade) +
                     " points per decade and every turning point's frequency");
    if (!inputs.comments.empty()) {
        header.push_back("Comments:");
        header.push_back(inputs.comments);
    }
    header.push_back("Frequency in Hz; Z in ohms, real and imaginary parts");
    return header;
}

CurveExportBytes touchstoneImpedanceText(const std::vector<ImpedancePoint>& points,
                                         const std::vector<std::string>& header) {
    CurveExportBytes exported;
    // The writer delivers its text in pieces, which are joined here in the order they arrive.
    exported.error = writeImpedanceTouchstone(
        points, header, [&](std::string_view piece) { exported.bytes += piece; });
    // A refusal may come after some pieces have been delivered; clearing them keeps a partial file
    // from being returned beside the error.
    if (!exported.error.empty()) {
        exported.bytes.clear();
    }
    return exported;
}

std::vector<std::string> curveRunFiles(const CompletedRun& run) {
    std::vector<std::string> files{run.inputs.reportFileName};
    if (run.inputs.mode == RunMode::ListFile) {
        files.push_back(run.inputs.listFileName);
    }
    // A net read from a file adds that file to the protected names as well, whichever mode the run
    // used.
    if (!run.net.fileName.empty()) {
        files.push_back(run.net.fileName);
    }
    return files;
}

} // namespace bypass
