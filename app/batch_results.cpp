/*
 * Turns a completed run into the files asked for: the impedance curve as Touchstone and CSV, the
 * anti-resonance analysis as text and JSON, and the SPICE deck. writeResultFiles works out the
 * net's circuit, the curve and the analysis at most once each and shares them between the files.
 * Each file goes through writeOutput, which adds its failure to a common list, so one that fails
 * does not keep the others from being written. applyTarget belongs before the run, and
 * targetRequirementFailed judges its compliance result afterwards.
 */
#include "app/batch_results.h"

#include "app/batch_spice.h"
#include "build_info.h"
#include "engine/files/output_file.h"
#include "engine/files/touchstone.h"
#include "engine/results/curve_export.h"

#include <ctime>
#include <exception>
#include <functional>
#include <iterator>

namespace bypass {

namespace {

// Writes one file through a temporary that replaces the target when
// complete. `produce` writes the contents into the sink it is given and
// returns an empty text, or why the contents cannot be made; the temporary is
// then thrown away.
void writeOutput(const std::string& path, const std::string& kind,
                 const std::function<std::string(const TextSink&)>& produce,
                 std::vector<std::string>& errors) {
    // A refused name ends here, before produce is called, so no contents are made for a file that
    // cannot be created.
    OutputFile file(kind);
    if (std::optional<FileProblem> refused = file.create(path)) {
        errors.push_back(refused->message());
        return;
    }
    // Pieces go to the file as they are made, so a problem may appear after part of the text is
    // written; discard then drops that part instead of letting commit put it in place.
    const std::string problem = produce([&](std::string_view piece) { file.write(piece); });
    if (!problem.empty()) {
        file.discard();
        errors.push_back(FileProblem{"Cannot write " + kind, path, 0, problem}.message());
        return;
    }
    // Without commit the target is not replaced. It can fail after all the contents were made, so
    // its result is reported too.
    if (std::optional<FileProblem> failed = file.commit()) {
        errors.push_back(failed->message());
    }
}

} // namespace

// Only a list-file run takes the target into its settings. In other modes, or without a target,
// the settings stay as they were.
void applyTarget(const ResultRequest& request, RunSettings& settings) {
    if (settings.mode != RunMode::ListFile || !request.targetOhms) {
        return;
    }
    settings.targetLineTicked = true;
    settings.targetImpedanceOhms = *request.targetOhms;
}

// Returns one message for each failure; an empty list means that every file asked for was written.
std::vector<std::string> writeResultFiles(const ResultRequest& request, const CompletedRun& run,
                                          std::string_view dateText,
                                          const MonteCarloResult* tolerance) {
    std::vector<std::string> errors;
    // The net's circuit, as the run swept it.
    std::unique_ptr<NetCircuit> circuit;
    // Without a net the pointer stays null and the calls below get nullptr. They take a plain
    // pointer, so the circuit has to outlive them all.
    if (!run.net.empty()) {
        circuit = std::make_unique<NetCircuit>(applyNet(run.net, run.bank, run.valueCount));
    }
    if (request.wantsImpedance()) {
        // One curve serves both exports, so the two files hold the same points. Its error is
        // looked at inside each producer, so each file asked for reports it under its own name.
        const ImpedanceCurve curve =
            impedanceCurve(run.bank, run.valueCount, run.range, run.turningPoints,
                           request.pointsPerDecade, circuit.get());
        if (!request.touchstoneFile.empty()) {
            writeOutput(
                request.touchstoneFile, "Touchstone file",
                [&](const TextSink& sink) -> std::string {
                    if (!curve.error.empty()) {
                        return curve.error;
                    }
                    // The same header as the graph window's Save Curve gives.
                    return writeImpedanceTouchstone(
                        curve.points, curveExportHeader(run, dateText, request.pointsPerDecade),
                        sink);
                },
                errors);
        }
        if (!request.csvFile.empty()) {
            writeOutput(
                request.csvFile, "CSV file",
                [&](const TextSink& sink) -> std::string {
                    if (!curve.error.empty()) {
                        return curve.error;
                    }
                    writeImpedanceCsv(curve.points, sink);
                    return {};
                },
                errors);
        }
    }
    if (request.wantsAnalysis()) {
        // The JSON contains the analysis, so it is made even when only --json is given, and an
        // error in it stops both files.
        const AntiResonanceAnalysis analysis = analyseAntiResonances(
            run.bank, run.valueCount, run.range, run.turningPoints, circuit.get());
        if (!request.analysisFile.empty()) {
            writeOutput(
                request.analysisFile, "analysis file",
                [&](const TextSink& sink) -> std::string {
                    if (!analysis.error.empty()) {
                        return analysis.error;
                    }
                    sink(antiResonanceText(analysis));
                    return {};
                },
                errors);
        }
        if (!request.jsonFile.empty()) {
            writeOutput(
                request.jsonFile, "JSON file",
                [&](const TextSink& sink) -> std::string {
                    if (!analysis.error.empty()) {
                        return analysis.error;
                    }
                    // runJson can fail on its own after a good analysis; the sink is called only
                    // once the whole text exists, so nothing partial is handed over.
                    const RunJson json = runJson(run, analysis, circuit.get(), tolerance);
                    if (!json.error.empty()) {
                        return json.error;
                    }
                    sink(json.text);
                    return {};
                },
                errors);
        }
    }
    writeSpiceDeckFile(request, run, dateText, errors);
    return errors;
}

// Local time with its offset from UTC, 25 characters for a four-digit year. If the time cannot be
// converted or formatted, a fixed text takes its place, so an export does not fail for want of a
// date.
std::string exportDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        return "(date unknown)";
    }
    char text[64];
    // strftime returns 0 when the text does not fit and leaves the buffer's contents undefined, so
    // the length is tested before the buffer is read.
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return length == 0 ? "(date unknown)" : std::string(text, length);
}

// A missing compliance result counts as a failure when a target is required: a check that was not
// made must not pass as met. Without --require-target the answer is false whatever the result.
bool targetRequirementFailed(const ResultRequest& request,
                             const std::optional<ComplianceResult>& compliance) {
    return request.requireTarget && (!compliance || !compliance->meetsTarget());
}

} // namespace bypass
