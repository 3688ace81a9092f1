// bypasscalc-batch: one run from the command line, through the same run code
// and the same field rules as the main window.
#include "headless_host.h"
#include "runs.h"
#include "worker_pool.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <optional>
#include <string>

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
    "  --output REPORT     report file to write (replaced if it exists)\n"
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
    "\n"
    "Numbers are read as in the main window: the leading number of the text, with\n"
    "'.' as the decimal point. Exit status: 0 when the run completed, 1 when it was\n"
    "refused (the reason goes to standard error), 2 for a usage error.\n";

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

bool savePicture(const QImage& image, const std::string& path) {
    if (image.save(QString::fromStdString(path), "PNG")) {
        return true;
    }
    std::cerr << "Cannot write picture \"" << path << "\"\n";
    return false;
}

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

    bypass::FrequencySelection frequencies;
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

    // The canvases draw text, which needs a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(quietQtMessages);
    QGuiApplication application(argc, argv);

    bypass::WorkerPool workers(bypass::hardwareThreadCount());
    bypass::HeadlessHost host;
    host.pool = &workers;
    host.frequencies = frequencies;
    host.onResultLine = [](const std::string& line) { std::cout << line << std::endl; };
    using bypass::Field;
    host.setFieldText(Field::Text8, options["--output"]);
    host.setFieldText(Field::Text9, options["--comments"]);
    if (listRun) {
        host.mode = bypass::RunMode::ListFile;
        host.setFieldText(Field::Text7, options["--list"]);
        if (has("--target")) {
            host.check1 = true;
            host.setFieldText(Field::Text10, options["--target"]);
        }
    } else {
        host.setFieldText(Field::Text1, options["--values"]);
        host.setFieldText(Field::Text2, options["--caps"]);
        host.setFieldText(Field::Text4, options["--resistance"]);
    }

    bypass::startRun(host);

    bool picturesSaved = true;
    if (has("--graph")) {
        picturesSaved =
            savePicture(host.canvases->graph.image(), options["--graph"]) && picturesSaved;
    }
    if (has("--legend")) {
        picturesSaved =
            savePicture(host.canvases->legend.image(), options["--legend"]) && picturesSaved;
    }
    for (const std::string& message : host.messages) {
        std::cerr << message << "\n";
    }
    if (!host.graphShown || !picturesSaved) {
        return 1;
    }
    return 0;
}
