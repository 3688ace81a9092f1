// runInternalBank: the bank generated from the number of values, the capacitors
// of each value and R.
#include "engine/bank/internal_bank.h"
#include "engine/files/report.h"
#include "engine/run/run_steps.h"

namespace bypass {

namespace {

// checkRunSettings reports one failure at most, so the run asks at each stage whether that failure
// belongs to it. No refusal gives false.
bool isOneOf(const std::optional<SettingsRefusal>& refusal,
             std::initializer_list<SettingsCheck> checks) {
    if (!refusal) {
        return false;
    }
    for (SettingsCheck check : checks) {
        if (refusal->check == check) {
            return true;
        }
    }
    return false;
}

} // namespace

RunOutcome runInternalBank(const RunSettings& settings, RunState& state, GraphOutput& graph,
                           RunEvents& events, const RunOptions& options) {
    ActiveRun run(settings, state, graph, events, options);
    if (!run.started()) {
        return ActiveRun::alreadyRunning();
    }
    events.resultLineCleared();
    events.refresh(Refresh::Everything);
    events.caption("Starting");

    // The checks come in the run's order; the bank numbers that pass are
    // kept as they are taken, so a later refusal leaves them in the state.
    const std::optional<SettingsRefusal> refusal = checkRunSettings(settings);
    using Check = SettingsCheck;
    // FrequencyRange is the last check made, so finding it here means R, N, M, the total and the
    // report name passed. A step of 2, for instance, ends the run before state.valueCount changes.
    if (isOneOf(refusal, {Check::Resistance, Check::ValueCount, Check::FrequencyRange})) {
        return run.refuse(refusal->message);
    }
    state.valueCount = settings.requestedValueCount;
    if (isOneOf(refusal, {Check::CapsPerValue, Check::TotalCapacitance})) {
        return run.refuse(refusal->message);
    }
    events.refresh(Refresh::Everything);

    // By now R is nonzero, N lies from 2 to bankSlots and M is at least 1. The report name may
    // still be blank, which is refused only after the bank is announced.
    buildInternalBank(state.bank, state.valueCount, settings.capsPerValue, settings.resistanceOhms);
    events.bankReplaced(state.bank, state.valueCount);
    if (isOneOf(refusal, {Check::OutputFileName})) {
        return run.refuse(refusal->message); // the bank stays built
    }

    // The text decides whether the net was refused. A null net without text carries on, skips
    // netCheck and is handed as null to the report section and the sweep.
    std::string netRefused;
    const std::unique_ptr<NetCircuit> net = runNetCircuit(run, netRefused);
    if (!netRefused.empty()) {
        return run.refuse(netRefused); // the bank stays built
    }
    if (net && options.netCheck) {
        if (std::string refused = options.netCheck(*net); !refused.empty()) {
            return run.refuse(refused);
        }
    }

    // Created only after the refusals above, so none of them touches the output file. A failure
    // here ends the run as Failed, not Refused.
    ReportFile report;
    if (std::optional<FileProblem> problem = report.create(settings.outputFileName)) {
        return run.end(RunOutcome::failed(std::move(*problem)));
    }
    report.write(
        internalReportOpening(localTimeNow(), settings.comments,
                              {settings.resistanceOhms, state.valueCount, settings.capsPerValue,
                               settings.totalCapacitanceMicrofarads},
                              state.bank, runNetSection(run, net.get())));
    drawFrame(run);

    // Start 6 with end 6 gets this far: the opening is written and the frame drawn, so the refusal
    // needs the report as well.
    if (isOneOf(refusal, {Check::EndFrequency})) {
        return refuseAfterOpening(run, report, refusal->message);
    }
    // A value here means the run has already ended; an empty optional lets it go on to finishRun.
    if (std::optional<RunOutcome> stopped =
            sweepBank(run, report, sweptRange(settings), net.get())) {
        return *stopped;
    }
    return finishRun(run, report, settings.comments);
}

} // namespace bypass
