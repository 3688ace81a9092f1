// runListFile: the bank read from a capacitor list file.
#include "engine/files/list_file.h"
#include "engine/files/net_file.h"
#include "engine/files/output_file.h"
#include "engine/files/report.h"
#include "engine/run/run_steps.h"

namespace bypass {

namespace {

// "Error in input file "F", line N: what is wrong" (no line when the problem
// is not one line's).
std::string listFileError(const std::string& inputFileName, std::int64_t line,
                          const std::string& problem) {
    return FileProblem{"Error in input file", inputFileName, line, problem}.message();
}

// What stops a list-file run before anything changes: the settings' own
// checks, and the names of its two files.
std::optional<std::string> refusalBeforeReading(const RunSettings& settings,
                                                const std::optional<SettingsRefusal>& refusal) {
    if (refusal && (refusal->check == SettingsCheck::InputFileName ||
                    refusal->check == SettingsCheck::OutputFileName)) {
        return refusal->message;
    }
    // The name is written into the report's header.
    if (holdsControlCharacter(settings.inputFileName)) {
        return FileProblem{"Cannot open input file", settings.inputFileName, 0,
                           "the name holds a control character"}
            .message();
    }
    // Writing the report over the list it is read from would destroy the list.
    if (sameFile(settings.inputFileName, settings.outputFileName)) {
        return "The output file \"" + printableName(settings.outputFileName) +
               "\" is the input file; choose another output filename";
    }
    // A report name that cannot be written stops the run before the list is
    // read into the window.
    if (std::optional<FileProblem> refused =
            checkOutputTarget(settings.outputFileName, "report file")) {
        return refused->message();
    }
    // The target is checked here too, so that a number it cannot take stops
    // the run before the report is written.
    if (refusal && refusal->check == SettingsCheck::TargetImpedance) {
        return refusal->message;
    }
    return std::nullopt;
}

} // namespace

RunOutcome runListFile(const RunSettings& settings, RunState& state, GraphOutput& graph,
                       RunEvents& events, const RunOptions& options) {
    ActiveRun run(settings, state, graph, events, options);
    if (!run.started()) {
        return ActiveRun::alreadyRunning();
    }
    std::string runComments = settings.comments;
    events.resultLineCleared();

    const std::optional<SettingsRefusal> refusal = checkRunSettings(settings);
    if (std::optional<std::string> refused = refusalBeforeReading(settings, refusal)) {
        return run.refuse(*refused);
    }
    if (refusal && refusal->check == SettingsCheck::FrequencyRange) {
        return run.refuse(refusal->message);
    }

    events.caption("Running");

    ListFileOpen input = openListFile(settings.inputFileName);
    if (input.problem) {
        return run.failWhileRunning(std::move(*input.problem));
    }
    const bool foundStartData = readListComments(*input.file, runComments);
    if (!input.file->problem().empty()) {
        return run.refuseWhileRunning(listFileError(
            settings.inputFileName, input.file->problemLine(), input.file->problem()));
    }
    if (!foundStartData) {
        return run.refuseWhileRunning("Did not find a 'startdata' line!");
    }
    // The entries are checked before the comments box changes, so a refused
    // list leaves the window as it was.
    ListEntries entries = readListEntries(*input.file, state.bank);
    input.file.reset(); // closed before the report is written
    if (!entries.error.empty()) {
        return run.refuseWhileRunning(
            listFileError(settings.inputFileName, entries.errorLine, entries.error));
    }
    // A [[part]] of the net file beyond the list is refused with the list's
    // own problems, before the window shows what was read.
    if (std::string refused = checkNetEntries(settings.net, lastBankSlot(entries.valueCount));
        !refused.empty()) {
        return run.refuseWhileRunning(refused);
    }
    events.commentsReplaced(runComments);
    state.valueCount = entries.valueCount;
    events.bankReplaced(state.bank, state.valueCount);
    events.valuesRead(state.valueCount);
    events.totalCapacitance(entries.totalCapacitanceMicrofarads);
    events.refresh(Refresh::Everything);

    std::string netRefused;
    const std::unique_ptr<NetCircuit> net = runNetCircuit(run, netRefused);
    if (net && options.netCheck) {
        if (std::string refused = options.netCheck(*net); !refused.empty()) {
            return run.refuseWhileRunning(refused);
        }
    }
    ReportFile report;
    if (std::optional<FileProblem> problem = report.create(settings.outputFileName)) {
        return run.end(RunOutcome::failed(std::move(*problem)));
    }
    report.write(listReportOpening(localTimeNow(), runComments,
                                   {settings.inputFileName, settings.outputFileName,
                                    state.valueCount, entries.totalCapacitanceMicrofarads},
                                   state.bank, runNetSection(run, net.get())));
    drawFrame(run);

    if (refusal && refusal->check == SettingsCheck::EndFrequency) {
        return refuseAfterOpening(run, report, refusal->message);
    }
    if (std::optional<RunOutcome> stopped =
            sweepBank(run, report, sweptRange(settings), net.get())) {
        return *stopped;
    }
    if (settings.targetLineTicked && settings.targetImpedanceOhms >= 0.00001) {
        graph.drawTargetLine(settings.targetImpedanceOhms);
    }
    return finishRun(run, report, runComments);
}

} // namespace bypass
