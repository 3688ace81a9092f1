// bypasscalc-batch: one run from the command line, through the same run code
// as the main window: its options become a run's settings, and the run's
// events are printed.
#include "build_info.h"
#include "canvas_graph_output.h"
#include "graph_canvases.h"
#include "internal_bank.h"
#include "output_file.h"
#include "run.h"
#include "worker_pool.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const usage =
    "usage: bypasscalc-batch --output REPORT\n"
    "                        [--values N --caps M --resistance R | --list FILE]\n"
    "                        [--start 5|6|7|8] [--end 7|8|9|10] [--step 0.01|0.001]\n"
    "                        [--comments TEXT] [--target OHMS] [--graph PNG] [--legend PNG]\n";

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
    "  --target OHMS       with --list: draw the target impedance line\n"
    "  --graph PNG         save the graph as a PNG picture after the run\n"
    "  --legend PNG        save the legend (output files) as a PNG picture\n"
    "  --help              show this text\n"
    "  --version           show the version\n"
    "\n"
    "Numbers are read as in the main window: the leading number of the text, with\n"
    "'.' as the decimal point.\n"
    "\n"
    "Only a completed run writes: the report and the pictures go to temporary files\n"
    "that replace their targets when the run has completed, so a refused, failed or\n"
    "interrupted run leaves every file as it was. Refused before anything is written:\n"
    "an output name that is empty or blank, holds a control character, or names a\n"
    "folder, device, FIFO, socket or a link to one; two of --output, --graph, --legend\n"
    "and --list that name the same file (also through links); a --list that is not a\n"
    "regular file. A symbolic link to a regular file stays a link; the file it points\n"
    "to is replaced.\n"
    "\n"
    "Exit status: 0 when the run completed, 1 when it was refused or a file could not\n"
    "be written (the reason goes to standard error), 2 for a usage error.\n";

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

// The options that name files, in the order they are compared.
struct NamedFile {
    const char* option;
    bool isOutput;
};
const NamedFile namedFiles[] = {
    {"--output", true}, {"--graph", true}, {"--legend", true}, {"--list", false}};

// Refuses, before anything is written, a picture name that cannot be written
// and any two files that are one (through hard or symbolic links): a picture
// written over the list or the report would destroy it.
std::string checkFileNames(const std::map<std::string, std::string>& options) {
    for (const char* picture : {"--graph", "--legend"}) {
        auto found = options.find(picture);
        if (found != options.end()) {
            std::string refused = bypass::checkOutputTarget(found->second, "picture");
            if (!refused.empty()) {
                return refused;
            }
        }
    }
    for (size_t i = 0; i < std::size(namedFiles); ++i) {
        for (size_t k = i + 1; k < std::size(namedFiles); ++k) {
            auto first = options.find(namedFiles[i].option);
            auto second = options.find(namedFiles[k].option);
            if (first == options.end() || second == options.end() ||
                bypass::isBlankName(first->second) || bypass::isBlankName(second->second)) {
                continue;
            }
            if (bypass::sameFile(first->second, second->second)) {
                return std::string(namedFiles[i].option) + " \"" +
                       bypass::printableName(first->second) + "\" and " + namedFiles[k].option +
                       " \"" + bypass::printableName(second->second) +
                       "\" name the same file; each file needs a name of its own";
            }
        }
    }
    return {};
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
    std::string error = file.create(path);
    if (!error.empty()) {
        return error;
    }
    file.write(std::string_view(png.constData(), static_cast<size_t>(png.size())));
    return file.commit();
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
        if (options.count("--target") != 0) {
            settings.targetLineTicked = true;
            settings.targetImpedanceOhms = bypass::readFieldNumber(options["--target"]);
        }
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

    void turningPoint(const bypass::TurningPoint& point) override {
        turningPoints.push_back(point);
        std::cout << bypass::resultSentence(bypass::resultLineFor(point)) << std::endl;
    }
    void message(const std::string& text) override { std::cerr << text << "\n"; }
    void ended(const bypass::RunOutcome& outcome) override {
        if (!outcome.message().empty()) {
            std::cerr << outcome.message() << "\n";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, std::string> options;
    static const char* const known[] = {"--output",   "--values", "--caps",  "--resistance",
                                        "--list",     "--start",  "--end",   "--step",
                                        "--comments", "--target", "--graph", "--legend"};
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            std::cout << usage << "\n" << help;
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
    auto has = [&](const char* name) { return options.count(name) != 0; };
    if (!has("--output")) {
        return usageError("--output is required");
    }
    const bool listRun = has("--list");
    if (listRun && (has("--values") || has("--caps") || has("--resistance"))) {
        return usageError("--list cannot be combined with --values, --caps or --resistance");
    }
    if (!listRun && has("--target")) {
        return usageError("--target goes with --list");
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

    if (std::string refused = checkFileNames(options); !refused.empty()) {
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
    const bypass::RunOutcome outcome =
        bypass::startRun(batchSettings(options, frequencies), state, graph, events, runOptions);
    if (!outcome.isCompleted()) {
        return 1; // no pictures
    }
    bool picturesSaved = true;
    if (has("--graph")) {
        std::string error = savePicture(canvases.graph.image(), options["--graph"]);
        if (!error.empty()) {
            std::cerr << error << "\n";
            picturesSaved = false;
        }
    }
    if (has("--legend")) {
        std::string error = savePicture(canvases.legend.image(), options["--legend"]);
        if (!error.empty()) {
            std::cerr << error << "\n";
            picturesSaved = false;
        }
    }
    return picturesSaved ? 0 : 1;
}
