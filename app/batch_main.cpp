// bypasscalc-batch: one run from the command line, through the same run code
// as the main window: its options become a run's settings, and the run's
// events are printed.
#include "app/batch_fit.h"
#include "app/batch_optimise.h"
#include "app/batch_results.h"
#include "build_info.h"
#include "engine/bank/internal_bank.h"
#include "engine/files/output_file.h"
#include "engine/run/run.h"
#include "engine/sweep/worker_pool.h"
#include "graph/canvas_graph_output.h"
#include "graph/compliance_graph_output.h"
#include "graph/graph_canvases.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const usage =
    "usage: bypasscalc-batch --output REPORT\n"
    "                        [--values N --caps M --resistance R | --list FILE]\n"
    "                        [--start 5|6|7|8] [--end 7|8|9|10] [--step 0.01|0.001]\n"
    "                        [--comments TEXT] [--graph PNG] [--legend PNG]\n"
    "                        [--target OHMS | --target-from V,PERCENT,AMPS]\n"
    "                        [--require-target] [--touchstone FILE.s1p] [--csv FILE.csv]\n"
    "                        [--points-per-decade N] [--analysis FILE] [--json FILE]\n"
    "       bypasscalc-batch --fit FILE.s2p [FILE...] [--count M] [--append LIST]\n"
    "                        [--fit-band F1,F2] [--series-through]\n";

const char* const help =
    "Computes the impedance of a bank of bypass capacitors in parallel from 10^start\n"
    "to 10^end Hz, writes the report file, and prints every impedance minimum and\n"
    "maximum as it is found.\n"
    "\n"
    "  --output REPORT     report file to write (replaces a regular file of that name)\n"
    "  --values N          number of capacitor values of the generated bank (2 to 500)\n"
    "  --caps M            capacitors of each value (at least 1)\n"
    "  --resistance R      series resistance of every capacitor, ohms (not 0)\n"
    "  --list FILE         read the bank from a capacitor list file instead\n"
    "  --start E           start frequency 10^E Hz: 5, 6 (default), 7 or 8\n"
    "  --end E             end frequency 10^E Hz: 7, 8, 9 (default) or 10\n"
    "  --step P            frequency step in percent: 0.01 (default) or 0.001\n"
    "  --comments TEXT     comments for the report\n"
    "  --graph PNG         save the graph as a PNG picture after the run\n"
    "  --legend PNG        save the legend (output files) as a PNG picture\n"
    "\n"
    "Target impedance (the report does not change):\n"
    "  --target OHMS       check the bank against a target impedance (above 0, at most\n"
    "                      1e6 ohm): after the run, print each band where |Z| exceeds\n"
    "                      it with its worst point, or that it meets it; with --list\n"
    "                      the target line is drawn too\n"
    "  --target-from V,PERCENT,AMPS\n"
    "                      the target from the rail, Z = V x ripple / step current, as\n"
    "                      \"Target from rail...\" gives it (1.8,3,5: 0.0108 ohm)\n"
    "  --require-target    exit with status 3 when the bank exceeds the target anywhere\n"
    "\n"
    "Results for other programs, written after a completed run:\n"
    "  --touchstone FILE   the bank's impedance as Touchstone 1.1, one-port Z in ohms\n"
    "                      (# HZ Z RI R 1), at log-spaced frequencies and at every\n"
    "                      turning point's own frequency\n"
    "  --csv FILE          the same points as CSV: frequency_Hz, Z_real_ohm,\n"
    "                      Z_imag_ohm, Z_magnitude_ohm, phase_deg\n"
    "  --points-per-decade N  points per decade of both: 1 to 10000 (default 200)\n"
    "  --analysis FILE     what makes each anti-resonance peak and what would lower it\n"
    "  --json FILE         the run as one JSON document: inputs, bank, turning points,\n"
    "                      compliance with the target, analysis\n"
    "\n"
    "List lines from makers' data (no run; nothing else goes with them):\n"
    "  --fit FILE...       fit each Touchstone file (.s1p or .s2p) to one series\n"
    "                      R-L-C and print its list line \"M, C, L, R, name\"; the fit\n"
    "                      (C, ESL, ESR, self-resonance, largest deviation) goes to\n"
    "                      standard error, with a \"warning:\" line above 3 dB\n"
    "  --count M           capacitors of the part in the bank, 0 to 1000000 (default 1)\n"
    "  --append LIST       add the lines to the existing list file LIST, after its\n"
    "                      last entry, instead of printing them only\n"
    "  --fit-band F1,F2    fit only the points from F1 to F2 Hz\n"
    "  --series-through    two-port data measured with the part in the through line\n"
    "                      (default: shunt-through, the part across the line)\n"
    "\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Numbers of a run's bank are read as in the main window: the leading number of\n"
    "the text, with '.' as the decimal point. The values of --target, --target-from,\n"
    "--points-per-decade, --count and --fit-band must be numbers as a whole.\n"
    "\n"
    "Only a completed run writes: the report, the pictures and the results go to\n"
    "temporary files that replace their targets when the run has completed, so a\n"
    "refused, failed or interrupted run leaves every file as it was. Refused before\n"
    "anything is written: an output name that is empty or blank, holds a control\n"
    "character, or names a folder, device, FIFO, socket or a link to one; two of\n"
    "--output, --graph, --legend, --touchstone, --csv, --analysis, --json and --list\n"
    "that name the same file (also through links); a --list that is not a regular\n"
    "file. A symbolic link to a regular file stays a link; the file it points to is\n"
    "replaced. --append replaces the list file the same way, only once every file\n"
    "has been fitted.\n"
    "\n"
    "Exit status: 0 when the run (or the fit) completed, 1 when it was refused or a\n"
    "file could not be read or written (the reason goes to standard error), 2 for a\n"
    "usage error (a bad option value among them), 3 when --require-target is given\n"
    "and the bank exceeds the target.\n";

int usageError(const std::string& problem) {
    std::cerr << "bypasscalc-batch: " << problem << "\n" << usage;
    return 2;
}

// Standard error carries the run's own messages; Qt's notes about the desktop
// environment (for example a missing runtime folder) are left out of it.
void quietQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::cerr << text.toStdString() << "\n";
    }
}

// Writes the picture as PNG through a temporary file that replaces the target
// only when complete. Returns an empty text or the reason.
std::string savePicture(const QImage& image, const std::string& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return "Cannot write picture \"" + bypass::printableName(path) +
               "\": the image could not be encoded";
    }
    bypass::OutputFile file("picture");
    if (std::optional<bypass::FileProblem> problem = file.create(path)) {
        return problem->message();
    }
    file.write(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    const std::optional<bypass::FileProblem> problem = file.commit();
    return problem ? problem->message() : std::string();
}

// The run's settings from the options, as the main window would hold them
// with the same texts typed into its fields.
bypass::RunSettings batchSettings(std::map<std::string, std::string>& options,
                                  const bypass::SweepRange& frequencies) {
    bypass::RunSettings settings;
    settings.outputFileName = options["--output"];
    settings.comments = options["--comments"];
    settings.startExponent = frequencies.startExponent;
    settings.endExponent = frequencies.endExponent;
    settings.stepFraction = frequencies.stepFraction;
    if (options.count("--list") != 0) {
        settings.mode = bypass::RunMode::ListFile;
        settings.inputFileName = options["--list"];
        return settings;
    }
    settings.mode = bypass::RunMode::InternalBank;
    settings.requestedValueCount = bypass::readFieldNumber(options["--values"]);
    settings.capsPerValue = bypass::readFieldNumber(options["--caps"]);
    settings.resistanceOhms = bypass::readFieldNumber(options["--resistance"]);
    // The total the window's field would show for these two numbers.
    bypass::RunState scratch;
    if (std::optional<std::string> total = bypass::updateTotalCapacitance(
            scratch, settings.requestedValueCount, settings.capsPerValue)) {
        settings.totalCapacitanceMicrofarads = bypass::readFieldNumber(*total);
    }
    return settings;
}

// Each minimum and maximum printed as it is found; the outcome's message on
// standard error.
class PrintedRunEvents : public bypass::RunEvents {
  public:
    std::vector<bypass::TurningPoint> turningPoints;
    std::optional<std::string> runComments; // a list run's, its file's comment lines added

    void turningPoint(const bypass::TurningPoint& point) override {
        turningPoints.push_back(point);
        std::cout << bypass::resultSentence(bypass::resultLineFor(point)) << std::endl;
    }
    void commentsReplaced(const std::string& comments) override { runComments = comments; }
    void message(const std::string& text) override { std::cerr << text << "\n"; }
    void ended(const bypass::RunOutcome& outcome) override {
        if (!outcome.message().empty()) {
            std::cerr << outcome.message() << "\n";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (bypass::asksForOptimise(arguments) &&
        std::find(arguments.begin(), arguments.end(), "--help") == arguments.end()) {
        const bypass::OptimiseBatchOutcome outcome = bypass::runOptimiseBatch(arguments, nullptr);
        std::cout << outcome.out << std::flush;
        std::cerr << outcome.err;
        return outcome.exitStatus;
    }
    std::map<std::string, std::string> options;
    std::vector<std::string> fitFiles;
    static const char* const known[] = {
        "--output",      "--values",   "--caps",       "--resistance", "--list",
        "--start",       "--end",      "--step",       "--comments",   "--target",
        "--graph",       "--legend",   "--touchstone", "--csv",        "--points-per-decade",
        "--target-from", "--analysis", "--json",       "--count",      "--append",
        "--fit-band"};
    static const char* const flags[] = {"--require-target", "--series-through", "--fit"};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << usage << bypass::optimiseUsage << "\n"
                      << help << "\n"
                      << bypass::optimiseHelp;
            return 0;
        }
        if (name == "--version") {
            std::cout << "bypasscalc-batch " << bypass::build::version << "\n";
            return 0;
        }
        bool isKnown = false;
        for (const char* option : known) {
            isKnown = isKnown || name == option;
        }
        bool isFlag = false;
        for (const char* flag : flags) {
            isFlag = isFlag || name == flag;
        }
        if (isFlag) {
            if (options.count(name) != 0) {
                return usageError(name + " given twice");
            }
            options[name] = "";
            // --fit takes every file up to the next option.
            while (name == "--fit" && i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
                fitFiles.push_back(argv[++i]);
            }
            continue;
        }
        if (!isKnown) {
            return usageError("unknown option " + name);
        }
        if (i + 1 >= argc) {
            return usageError(name + " needs a value");
        }
        if (options.count(name) != 0) {
            return usageError(name + " given twice");
        }
        options[name] = argv[++i];
    }
    if (bypass::asksForFit(options, fitFiles)) {
        const bypass::FitRequestParse fit = bypass::parseFitRequest(fitFiles, options);
        if (!fit.usageError.empty()) {
            return usageError(fit.usageError);
        }
        const bypass::FitOutcome outcome = bypass::runFit(fit.request);
        std::cout << outcome.out << std::flush;
        std::cerr << outcome.err;
        return outcome.exitStatus;
    }
    auto has = [&](const char* name) { return options.count(name) != 0; };
    if (!has("--output")) {
        return usageError("--output is required");
    }
    const bool listRun = has("--list");
    if (listRun && (has("--values") || has("--caps") || has("--resistance"))) {
        return usageError("--list cannot be combined with --values, --caps or --resistance");
    }

    bypass::SweepRange frequencies;
    if (has("--start")) {
        const std::map<std::string, int> starts = {{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}};
        auto found = starts.find(options["--start"]);
        if (found == starts.end()) {
            return usageError("--start must be 5, 6, 7 or 8");
        }
        frequencies.startExponent = found->second;
    }
    if (has("--end")) {
        const std::map<std::string, int> ends = {{"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}};
        auto found = ends.find(options["--end"]);
        if (found == ends.end()) {
            return usageError("--end must be 7, 8, 9 or 10");
        }
        frequencies.endExponent = found->second;
    }
    if (has("--step")) {
        const std::map<std::string, double> steps = {
            {"0.01", 0.0001}, {".01", 0.0001}, {"0.001", 0.00001}, {".001", 0.00001}};
        auto found = steps.find(options["--step"]);
        if (found == steps.end()) {
            return usageError("--step must be 0.01 or 0.001");
        }
        frequencies.stepFraction = found->second;
    }

    const bypass::ResultRequestParse results = bypass::parseResultRequest(options);
    if (!results.usageError.empty()) {
        return usageError(results.usageError);
    }

    if (std::string refused = bypass::checkBatchFileNames(options); !refused.empty()) {
        std::cerr << refused << "\n";
        return 1;
    }

    // The canvases draw text, which needs a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(quietQtMessages);
    QGuiApplication application(argc, argv);

    bypass::WorkerPool workers(bypass::hardwareThreadCount());
    bypass::GraphCanvases canvases;
    bypass::CanvasGraphOutput graph(canvases);
    bypass::RunState state;
    PrintedRunEvents events;
    bypass::RunOptions runOptions;
    runOptions.workers = &workers;
    // Only a completed run's graph is saved, so a failed run's need not be put back.
    runOptions.keepGraphOfFailedRuns = false;
    bypass::RunSettings settings = batchSettings(options, frequencies);
    bypass::applyTarget(results.request, settings);
    const bypass::SweepRange swept = bypass::sweptRange(settings);
    // The curve is checked against the target as it is drawn: the bands are
    // exactly where the drawn curve lies above it.
    bypass::ComplianceGraphOutput checkedGraph(graph);
    if (results.request.targetOhms) {
        checkedGraph.checkAgainst(*results.request.targetOhms, swept);
    }
    const bypass::RunOutcome outcome =
        bypass::startRun(settings, state, checkedGraph, events, runOptions);
    if (!outcome.isCompleted()) {
        return 1; // no pictures
    }
    bool allWritten = true;
    const std::pair<const char*, const QImage*> pictures[] = {
        {"--graph", &canvases.graph.image()}, {"--legend", &canvases.legend.image()}};
    for (const auto& [option, image] : pictures) {
        if (has(option)) {
            if (std::string error = savePicture(*image, options[option]); !error.empty()) {
                std::cerr << error << "\n";
                allWritten = false;
            }
        }
    }

    const std::optional<bypass::ComplianceResult> compliance = checkedGraph.compliance();
    if (compliance) {
        std::cout << bypass::complianceText(*compliance) << std::flush;
    }
    bypass::CompletedRun run;
    run.inputs = bypass::runInputsOf(settings, bypass::build::version,
                                     events.runComments.value_or(settings.comments),
                                     results.request.targetOhms);
    run.bank = &state.bank;
    run.valueCount = state.valueCount;
    run.range = swept;
    run.turns = events.turningPoints;
    run.compliance = compliance;
    for (const std::string& error :
         bypass::writeResultFiles(results.request, run, bypass::exportDateText())) {
        std::cerr << error << "\n";
        allWritten = false;
    }
    if (!allWritten) {
        return 1;
    }
    return bypass::targetRequirementFailed(results.request, compliance) ? bypass::exitTargetExceeded
                                                                        : 0;
}
