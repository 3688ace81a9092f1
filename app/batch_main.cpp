// bypasscalc-batch: one run from the command line, through the same run code
// as the main window: its options become a run's settings, and the run's
// events are printed.
#include "app/batch_optimise.h"
#include "app/batch_options.h"
#include "build_info.h"
#include "engine/bank/internal_bank.h"
#include "engine/files/net_file.h"
#include "engine/files/output_file.h"
#include "engine/run/recorded_run.h"
#include "engine/sweep/worker_pool.h"
#include "graph/canvas_graph_output.h"
#include "graph/contributor_curves.h"
#include "graph/graph_canvases.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A usage error: what is wrong, then the synopsis.
int usageError(const bypass::BatchCommandLine& commandLine, const std::string& problem) {
    std::cerr << "bypasscalc-batch: " << problem << "\n" << commandLine.usageText();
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
bypass::RunSettings batchSettings(const bypass::BatchOptions& options) {
    bypass::RunSettings settings;
    settings.outputFileName = options.reportFile;
    settings.comments = options.comments;
    settings.startExponent = options.frequencies.startExponent;
    settings.endExponent = options.frequencies.endExponent;
    settings.stepFraction = options.frequencies.stepFraction;
    if (options.fromList) {
        settings.mode = bypass::RunMode::ListFile;
        settings.inputFileName = options.listFile;
        return settings;
    }
    settings.mode = bypass::RunMode::InternalBank;
    settings.requestedValueCount = bypass::readFieldNumber(options.valuesText);
    settings.capsPerValue = bypass::readFieldNumber(options.capsText);
    settings.resistanceOhms = bypass::readFieldNumber(options.resistanceText);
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
    void turningPoint(const bypass::TurningPoint& point) override {
        std::cout << bypass::resultSentence(bypass::resultLineFor(point)) << std::endl;
    }
    void message(const std::string& text) override { std::cerr << text << "\n"; }
    void netWarning(const std::string& text) override { std::cerr << "warning: " << text << "\n"; }
    void ended(const bypass::RunOutcome& outcome) override {
        if (!outcome.message().empty()) {
            std::cerr << outcome.message() << "\n";
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // The optimiser reads its own options (app/batch_optimise).
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (bypass::asksForOptimise(arguments) &&
        std::find(arguments.begin(), arguments.end(), "--help") == arguments.end()) {
        // One worker per hardware thread unless --threads says otherwise.
        bypass::WorkerPool workers(bypass::hardwareThreadCount());
        const bypass::OptimiseBatchOutcome outcome = bypass::runOptimiseBatch(arguments, &workers);
        std::cout << outcome.out << std::flush;
        std::cerr << outcome.err;
        return outcome.exitStatus;
    }
    bypass::BatchCommandLine commandLine;
    const bypass::BatchParse parse =
        commandLine.parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    switch (parse.action) {
    case bypass::BatchAction::ShowHelp:
        std::cout << commandLine.helpText() << "\n"
                  << bypass::optimiseUsage << "\n"
                  << bypass::optimiseHelp;
        return 0;
    case bypass::BatchAction::ShowVersion:
        std::cout << "bypasscalc-batch " << bypass::build::version << "\n";
        return 0;
    case bypass::BatchAction::UsageError:
        return usageError(commandLine, parse.usageError);
    case bypass::BatchAction::Fit: {
        const bypass::FitOutcome outcome = bypass::runFit(commandLine.options().fit);
        std::cout << outcome.out << std::flush;
        std::cerr << outcome.err;
        return outcome.exitStatus;
    }
    case bypass::BatchAction::Run:
        break;
    }
    const bypass::BatchOptions& options = commandLine.options();
    const bypass::ResultRequest& request = options.results;
    if (std::string refused = commandLine.checkFileNames(); !refused.empty()) {
        std::cerr << refused << "\n";
        return 1;
    }

    // The canvases draw text, which needs a GUI application, but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(quietQtMessages);
    QGuiApplication application(argc, argv);

    bypass::WorkerPool workers(options.threads > 0 ? options.threads
                                                   : bypass::hardwareThreadCount());
    bypass::GraphCanvases canvases;
    bypass::CanvasGraphOutput graph(canvases);
    bypass::RunState state;
    PrintedRunEvents events;
    bypass::RunOptions runOptions;
    runOptions.workers = &workers;
    // Only a completed run's graph is saved, so a failed run's need not be put back.
    runOptions.keepGraphOfFailedRuns = false;
    bypass::RunSettings settings = batchSettings(options);
    if (!options.netFile.empty()) {
        bypass::NetFileRead net = bypass::readNetFile(options.netFile);
        if (!net.error.empty()) {
            std::cerr << net.error << "\n";
            return 1;
        }
        settings.net = std::move(net.net);
    }
    if (std::string refused = bypass::checkToleranceNet(options.tolerance, settings.net);
        !refused.empty()) {
        std::cerr << refused << "\n";
        return 1;
    }
    const bypass::TransientRequest& transientRequest = options.transient;
    std::optional<bypass::TransientRun> step;
    if (transientRequest.stepGiven) {
        if (std::string refused = bypass::transientRefusal(transientRequest, settings.net);
            !refused.empty()) {
            std::cerr << refused << "\n";
            return 1;
        }
        // The step response is worked out by the run once its net is known
        // and before its report is opened: a net that cannot give one
        // refuses the run, and nothing is written.
        runOptions.netCheck = [&step, &transientRequest](const bypass::NetCircuit& circuit) {
            step = bypass::runTransient(transientRequest, circuit);
            return step->response ? std::string() : step->err;
        };
    }
    bypass::applyTarget(request, settings);
    bypass::RunRequests requests;
    requests.targetOhms = request.targetOhms;
    requests.programVersion = bypass::build::version;
    const bypass::RecordedRun recorded =
        bypass::runAndRecord(settings, requests, state, graph, events, runOptions);
    if (!recorded.completed) {
        return 1; // no pictures
    }
    bypass::CompletedRun run = *recorded.completed;
    if (step) {
        std::cerr << step->err;
        std::cout << step->out << std::flush;
        run.transient = std::move(step->response);
    }
    bool allWritten = true;
    // With --contributors the picture is a copy of the canvas with the net's
    // elements drawn over it; without, the canvas itself, as it always was.
    QImage graphPicture;
    if (options.contributors) {
        const std::vector<bypass::ContributorTrace> traces =
            bypass::contributorTraces({bypass::drawnCurve(run, state.curveNumber - 1)});
        if (traces.empty()) {
            std::cerr << "warning: --contributors: the net file \""
                      << bypass::printableName(options.netFile)
                      << "\" holds no element to draw alone\n";
        }
        graphPicture = bypass::graphImageWithContributors(canvases.graph, canvases.frame, traces);
    }
    const std::pair<const std::string*, const QImage*> pictures[] = {
        {&options.graphFile, options.contributors ? &graphPicture : &canvases.graph.image()},
        {&options.legendFile, &canvases.legend.image()}};
    for (const auto& [file, image] : pictures) {
        if (!file->empty()) {
            if (std::string error = savePicture(*image, *file); !error.empty()) {
                std::cerr << error << "\n";
                allWritten = false;
            }
        }
    }

    if (run.compliance) {
        std::cout << bypass::complianceText(*run.compliance) << std::flush;
    }
    if (run.transient) {
        std::string errors;
        if (!bypass::writeTransientFiles(transientRequest, *run.transient, errors)) {
            std::cerr << errors;
            allWritten = false;
        }
    }
    // The Monte Carlo after the nominal run, on the run's own workers.
    std::optional<bypass::ToleranceStudy> study;
    if (options.tolerance.wanted() && request.targetOhms) {
        study = bypass::runToleranceStudy(options.tolerance, run.bank, run.valueCount, run.net,
                                          run.range, run.turningPoints, *request.targetOhms,
                                          request.pointsPerDecade, &workers);
        std::cout << study->printed << std::flush;
        for (const std::string& error : study->errors) {
            std::cerr << error << "\n";
            allWritten = false;
        }
    }
    for (const std::string& error :
         bypass::writeResultFiles(request, run, bypass::exportDateText(),
                                  study && study->result ? &*study->result : nullptr)) {
        std::cerr << error << "\n";
        allWritten = false;
    }
    if (!allWritten) {
        return 1;
    }
    return bypass::targetRequirementFailed(request, run.compliance) ? bypass::exitTargetExceeded
                                                                    : 0;
}
