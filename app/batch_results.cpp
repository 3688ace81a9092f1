#include "app/batch_results.h"

#include "build_info.h"
#include "engine/files/output_file.h"
#include "engine/files/touchstone.h"
#include "graph/curve_export.h"
#include "graph/drawn_curve.h"

#include <ctime>
#include <exception>
#include <functional>
#include <iterator>

namespace bypass {

namespace {

bool has(const BatchOptionMap& options, const char* name) {
    return options.count(name) != 0;
}

// The options that name files, in the order they are compared, and how
// messages call the outputs among them.
struct NamedFile {
    const char* option;
    const char* outputKind; // nullptr for the report (the run checks it) and the list
};
const NamedFile namedFiles[] = {
    {"--output", nullptr},   {"--graph", "picture"},
    {"--legend", "picture"}, {"--touchstone", "Touchstone file"},
    {"--csv", "CSV file"},   {"--analysis", "analysis file"},
    {"--json", "JSON file"}, {"--list", nullptr},
};

// Writes one file through a temporary that replaces the target when
// complete. `produce` writes the contents into the sink it is given and
// returns an empty text, or why the contents cannot be made; the temporary is
// then thrown away.
void writeOutput(const std::string& path, const std::string& kind,
                 const std::function<std::string(const TextSink&)>& produce,
                 std::vector<std::string>& errors) {
    OutputFile file(kind);
    if (std::optional<FileProblem> refused = file.create(path)) {
        errors.push_back(refused->message());
        return;
    }
    const std::string problem = produce([&](std::string_view piece) { file.write(piece); });
    if (!problem.empty()) {
        file.discard();
        errors.push_back(FileProblem{"Cannot write " + kind, path, 0, problem}.message());
        return;
    }
    if (std::optional<FileProblem> failed = file.commit()) {
        errors.push_back(failed->message());
    }
}

} // namespace

ResultRequestParse parseResultRequest(const BatchOptionMap& options) {
    ResultRequestParse parse;
    ResultRequest& request = parse.request;
    auto value = [&](const char* name) -> const std::string& { return options.at(name); };
    auto refuse = [&](std::string problem) {
        parse.usageError = std::move(problem);
        return parse;
    };

    if (has(options, "--touchstone")) {
        request.touchstoneFile = value("--touchstone");
    }
    if (has(options, "--csv")) {
        request.csvFile = value("--csv");
    }
    if (has(options, "--analysis")) {
        request.analysisFile = value("--analysis");
    }
    if (has(options, "--json")) {
        request.jsonFile = value("--json");
    }
    if (has(options, "--points-per-decade")) {
        const PointsPerDecade points = parsePointsPerDecade(value("--points-per-decade"));
        if (!points.error.empty()) {
            return refuse("--points-per-decade: " + points.error);
        }
        if (!has(options, "--touchstone") && !has(options, "--csv")) {
            return refuse("--points-per-decade goes with --touchstone or --csv");
        }
        request.pointsPerDecade = points.value;
    }

    if (has(options, "--target") && has(options, "--target-from")) {
        return refuse("--target and --target-from both set the target; give one of them");
    }
    if (has(options, "--target")) {
        const TargetImpedance target = parseTargetImpedance(value("--target"));
        if (!target.error.empty()) {
            return refuse("--target: " + target.error);
        }
        request.targetOhms = target.ohms;
    }
    if (has(options, "--target-from")) {
        const RailTargetResult rail = parseTargetFromRail(value("--target-from"));
        if (!rail.error.empty()) {
            return refuse("--target-from: " + rail.error);
        }
        request.railTarget = rail.target;
        // What the rail dialog puts into the target field, read as the field is.
        request.targetOhms = readFieldNumber(railTargetFieldText(rail.target));
    }
    if (has(options, "--require-target")) {
        if (!request.targetOhms) {
            return refuse("--require-target needs a target: --target or --target-from");
        }
        request.requireTarget = true;
    }
    return parse;
}

void applyTarget(const ResultRequest& request, RunSettings& settings) {
    if (settings.mode != RunMode::ListFile || !request.targetOhms) {
        return;
    }
    settings.targetLineTicked = true;
    settings.targetImpedanceOhms = *request.targetOhms;
}

std::string checkBatchFileNames(const BatchOptionMap& options) {
    for (const NamedFile& named : namedFiles) {
        auto found = options.find(named.option);
        if (named.outputKind != nullptr && found != options.end()) {
            if (std::optional<FileProblem> refused =
                    checkOutputTarget(found->second, named.outputKind)) {
                return refused->message();
            }
        }
    }
    for (size_t i = 0; i < std::size(namedFiles); ++i) {
        for (size_t k = i + 1; k < std::size(namedFiles); ++k) {
            auto first = options.find(namedFiles[i].option);
            auto second = options.find(namedFiles[k].option);
            if (first == options.end() || second == options.end() || isBlankName(first->second) ||
                isBlankName(second->second)) {
                continue;
            }
            if (sameFile(first->second, second->second)) {
                return std::string(namedFiles[i].option) + " \"" + printableName(first->second) +
                       "\" and " + namedFiles[k].option + " \"" + printableName(second->second) +
                       "\" name the same file; each file needs a name of its own";
            }
        }
    }
    return {};
}

std::vector<std::string> writeResultFiles(const ResultRequest& request, const CompletedRun& run,
                                          std::string_view dateText) {
    std::vector<std::string> errors;
    if (request.wantsImpedance()) {
        const ImpedanceCurve curve = impedanceCurve(*run.bank, run.valueCount, run.range, run.turns,
                                                    request.pointsPerDecade);
        if (!request.touchstoneFile.empty()) {
            writeOutput(
                request.touchstoneFile, "Touchstone file",
                [&](const TextSink& sink) -> std::string {
                    if (!curve.error.empty()) {
                        return curve.error;
                    }
                    // The same header as the graph window's Save Curve gives.
                    const DrawnCurve drawn =
                        drawnCurve(run.inputs, *run.bank, run.valueCount, run.turns, 1);
                    return writeImpedanceTouchstone(
                        curve.points, curveExportHeader(drawn, dateText, request.pointsPerDecade),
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
        const AntiResonanceAnalysis analysis =
            analyseAntiResonances(*run.bank, run.valueCount, run.range, run.turns);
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
                    const RunJson json = runJson(run.inputs, *run.bank, run.valueCount, run.turns,
                                                 run.compliance, analysis);
                    if (!json.error.empty()) {
                        return json.error;
                    }
                    sink(json.text);
                    return {};
                },
                errors);
        }
    }
    return errors;
}

std::string exportDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (::localtime_r(&now, &local) == nullptr) {
        return "(date unknown)";
    }
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
    return length == 0 ? "(date unknown)" : std::string(text, length);
}

bool targetRequirementFailed(const ResultRequest& request,
                             const std::optional<ComplianceResult>& compliance) {
    return request.requireTarget && (!compliance || !compliance->meetsTarget());
}

} // namespace bypass
