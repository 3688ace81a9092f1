// calcfromfile: the bank read from a capacitor list file.
#include "list_file.h"
#include "report.h"
#include "run_steps.h"

#include <filesystem>

namespace bypass {

// Runs one calculation from a list file. Checks that need no file reading come first, then the
// whole list is read and checked, and only then do the window, the report and the graph change.
// Each failure returns at once through run, so later steps can rely on the earlier ones having
// passed.
RunOutcome calcfromfile(const RunSettings& settings, RunState& state, GraphOutput& graph,
                        RunEvents& events, const RunOptions& options) {
    ActiveRun run(settings, state, graph, events, options);
    if (!run.started()) {
        return ActiveRun::alreadyRunning();
    }
    std::string runComments = settings.comments;
    events.resultLineCleared();

    // The settings are checked once, and the refusal found is held and consulted at three points
    // below; its kind decides how far the run gets before it is refused.
    const std::optional<SettingsRefusal> refusal = checkRunSettings(settings);
    if (refusal && (refusal->check == SettingsCheck::InputFileName ||
                    refusal->check == SettingsCheck::OutputFileName)) {
        return run.refuse(refusal->message);
    }
    // Writing the report over the list it is read from would destroy the list.
    std::error_code sameError;
    // This compares the files themselves, not the spelling of the names, so two different paths to
    // one file are caught. With the error code passed in, a failed lookup, such as an output file
    // that does not exist yet, gives false and the run goes on.
    if (std::filesystem::equivalent(settings.inputFileName, settings.outputFileName, sameError)) {
        return run.refuse("The output file \"" + settings.outputFileName +
                          "\" is the input file; choose another output filename");
    }
    // The target is checked here, before anything changes, so that a number
    // it cannot take stops the run before the report is written.
    if (refusal && (refusal->check == SettingsCheck::TargetImpedance ||
                    refusal->check == SettingsCheck::FrequencyRange)) {
        return run.refuse(refusal->message);
    }

    events.caption("Running");

    ListFileOpen input = openListFile(settings.inputFileName);
    if (!input.error.empty()) {
        // The caption already reads "Running", so this exit and the two refusals after it set it
        // back to "Start". The outcome is kept in a local so that the run ends before the caption
        // changes.
        RunOutcome outcome =
            run.end(RunOutcome::failed(fileErrorOf(input.error, settings.inputFileName)));
        events.caption("Start");
        return outcome;
    }
    // The list's comments are added after those from the settings. This call must come before
    // readListEntries, since it leaves the read position just past the "startdata" line.
    if (!readListComments(*input.file, runComments)) {
        RunOutcome outcome = run.refuse("Did not find a 'startdata' line!");
        events.caption("Start");
        return outcome;
    }
    // The entries are checked before the comments box changes, so a refused
    // list leaves the window as it was.
    ListEntries entries = readListEntries(*input.file, state.bank);
    if (!entries.error.empty()) {
        std::string where = "Error in input file \"" + settings.inputFileName + "\"";
        if (entries.errorLine > 0) {
            where += ", line " + std::to_string(entries.errorLine);
        }
        RunOutcome outcome = run.refuse(where + ": " + entries.error);
        events.caption("Start");
        return outcome;
    }
    events.commentsReplaced(runComments);
    state.valueCount = entries.valueCount;
    events.bankReplaced(state.bank, state.valueCount);
    events.valuesRead(state.valueCount);
    events.totalCapacitance(entries.totalCapacitanceMicrofarads);
    events.refresh(Refresh::Everything);

    ReportFile report;
    std::string error = report.create(settings.outputFileName);
    if (!error.empty()) {
        return run.end(RunOutcome::failed(fileErrorOf(error, settings.outputFileName)));
    }
    report.write(listReportOpening(localTimeNow(), runComments,
                                   {settings.inputFileName, settings.outputFileName,
                                    state.valueCount, entries.totalCapacitanceMicrofarads},
                                   state.bank));
    drawFrame(run);

    // An end frequency refusal is held until here, so the report already has its opening when the
    // run is refused.
    if (refusal && refusal->check == SettingsCheck::EndFrequency) {
        return refuseAfterOpening(run, report, refusal->message);
    }
    // A value here means the sweep stopped early, and its outcome is passed on without the target
    // line or finishRun.
    if (std::optional<RunOutcome> stopped = sweepBank(
            run, report, {settings.startExponent, settings.endExponent, settings.stepFraction})) {
        return *stopped;
    }
    // A ticked target below 0.00001 ohms, such as 0, draws no line.
    if (settings.targetLineTicked && settings.targetImpedanceOhms >= 0.00001) {
        graph.drawTargetLine(settings.targetImpedanceOhms);
    }
    return finishRun(run, report, runComments);
}

} // namespace bypass
