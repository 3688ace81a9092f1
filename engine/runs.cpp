#include "runs.h"

#include "internal_bank.h"
#include "leading_number.h"
#include "list_file.h"
#include "number_format.h"
#include "output_file.h"
#include "report.h"
#include "sweep.h"

#include <memory>
#include <optional>

namespace bypass {

namespace {

// The sweep's outlets as both runs connect them: the curve to the graph, each
// turning point to a report row and then the result line.
class RunOutlets : public SweepOutlets {
  public:
    RunOutlets(RunHost& host, ReportFile& report) : host_(host), report_(report) {}

    void curveStart(double frequencyHz, double magnitudeOhms) override {
        host_.graph().beginCurve(frequencyHz, magnitudeOhms);
    }
    void curvePoint(double frequencyHz, double magnitudeOhms) override {
        host_.graph().extendCurve(frequencyHz, magnitudeOhms);
    }
    void curvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                     int count) override {
        host_.graph().extendCurvePoints(frequenciesHz, magnitudesOhms, count);
    }
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return host_.graph().newCurveReduction();
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        host_.graph().extendCurvePiece(reduction, piece);
    }
    void turningPoint(const TurningPoint& point) override {
        report_.write(turningPointRow(point));
        host_.setFieldText(Field::Text5, turnKindText(point.kind));
        host_.setFieldText(Field::Text6, formatPattern(point.frequencyMHz, "#.####"));
        host_.repaintMainWindow();
    }
    void resonanceList(const std::vector<double>& frequenciesHz) override {
        host_.graph().markResonances(frequenciesHz);
    }
    bool keepGoing(std::int64_t pointsDone, std::int64_t pointsTotal) override {
        return host_.keepRunning(pointsDone, pointsTotal);
    }

  private:
    RunHost& host_;
    ReportFile& report_;
};

// Reads a number field; a number too large for the calculation is refused
// with a message naming the field.
std::optional<double> readNumberField(RunHost& host, Field field, const char* label) {
    LeadingNumber number = readLeadingNumber(host.fieldText(field));
    if (number.overflow) {
        host.showMessage(std::string("The number in \"") + label + "\" is too large");
        return std::nullopt;
    }
    return number.value;
}

// A run that does not complete leaves the graph as it was: the graph is
// copied before the run draws its frame and put back when it stops, unless the
// host drops the graph of such a run anyway.
void keepGraphCopy(RunHost& host) {
    if (host.graphOutlivesFailedRuns()) {
        host.graph().keepCopy();
    }
}

void putGraphBack(RunHost& host) {
    if (host.graphOutlivesFailedRuns()) {
        host.graph().restoreCopy();
    }
}

// Sweeps the bank into the report and onto the graph. When the host stops the
// run on the way, the report is thrown away, so an earlier file of that name
// stays as it was, and the graph is put back as it was before the run.
bool sweepBank(RunHost& host, ReportFile& report, const FrequencySelection& frequencies,
               double stepFraction) {
    RunState& state = host.runState();
    RunOutlets outlets(host, report);
    if (sweepImpedance(state.bank, state.valueCount,
                       {frequencies.startExponent, frequencies.endExponent, stepFraction}, outlets,
                       {host.workerPool()})) {
        return true;
    }
    report.discard();
    putGraphBack(host);
    host.setStartCaption("Start");
    host.repaintMainWindow();
    return false;
}

// The frequency check comes after the report was started and the frame drawn:
// the run writes nothing, and the graph is put back.
void stopForFrequencies(RunHost& host, ReportFile& report) {
    report.discard();
    putGraphBack(host);
    host.showMessage("End frequency must be greater than start frequency");
}

// "Error in input file "F", line N: what is wrong" (no line when the problem
// is not one line's).
std::string listFileError(const std::string& inputFileName, int line, const std::string& problem) {
    std::string where = "Error in input file \"" + printableName(inputFileName) + "\"";
    if (line > 0) {
        where += ", line " + std::to_string(line);
    }
    return where + ": " + problem;
}

} // namespace

void startRun(RunHost& host) {
    if (host.selectedMode() == RunMode::InternalBank) {
        calcinternal(host);
    } else {
        calcfromfile(host);
    }
}

void calcinternal(RunHost& host) {
    RunState& state = host.runState();

    host.setFieldText(Field::Text5, "");
    host.setFieldText(Field::Text6, "");
    host.showResultLabels();
    host.repaintMainWindow();
    host.setStartCaption("Starting");

    std::optional<double> resistance = readNumberField(host, Field::Text4, "Value for R (Ohms)");
    if (!resistance) {
        return;
    }
    if (*resistance == 0) {
        host.showMessage("Must enter a nonzero value for R");
        return;
    }
    std::optional<double> valueCount =
        readNumberField(host, Field::Text1, "Number of Capacitor Values");
    if (!valueCount) {
        return;
    }
    if (*valueCount < 2) {
        host.showMessage("Number of values must be 2 or more");
        return;
    }
    if (*valueCount > bankSlots) {
        host.showMessage("Number of values must be 500 or less");
        return;
    }
    state.valueCount = *valueCount;
    std::optional<double> capsPerValue =
        readNumberField(host, Field::Text2, "Number of Caps of Each Value");
    if (!capsPerValue) {
        return;
    }
    if (*capsPerValue < 1) {
        host.showMessage("Number of caps/value must be 1 or more");
        return;
    }
    std::optional<double> total = readNumberField(host, Field::Text3, "Total Capacitance (uF)");
    if (!total) {
        return;
    }
    host.repaintMainWindow();

    buildInternalBank(state.bank, state.valueCount, *capsPerValue, *resistance);

    const std::string outputFileName = host.fieldText(Field::Text8);
    if (isBlankName(outputFileName)) {
        host.showMessage("Must enter an output filename");
        return;
    }
    ReportFile report;
    std::string error = report.create(outputFileName);
    if (!error.empty()) {
        host.showMessage(error);
        return;
    }
    report.write(internalReportOpening(localTimeNow(), host.fieldText(Field::Text9),
                                       {*resistance, state.valueCount, *capsPerValue, *total},
                                       state.bank));

    keepGraphCopy(host);
    host.graph().drawgraphframe(state.curveNumber, outputFileName);
    host.setStartCaption("Running");
    host.repaintStartButton();

    const FrequencySelection frequencies = host.selectedFrequencies();
    double stepFraction = frequencies.stepFraction;
    if (*resistance < 0.0001) {
        stepFraction = stepFraction * 0.1; // a finer step for very low resistance
    }
    if (frequencies.endExponent <= frequencies.startExponent) {
        stopForFrequencies(host, report);
        return;
    }
    if (!sweepBank(host, report, frequencies, stepFraction)) {
        return;
    }
    finishRun(host, report, host.fieldText(Field::Text9));
}

void calcfromfile(RunHost& host) {
    RunState& state = host.runState();
    std::string runComments = host.fieldText(Field::Text9);

    host.setFieldText(Field::Text5, "");
    host.setFieldText(Field::Text6, "");
    host.showResultLabels();

    const std::string inputFileName = host.fieldText(Field::Text7);
    if (isBlankName(inputFileName)) {
        host.showMessage("Must enter an input filename");
        return;
    }
    const std::string outputFileName = host.fieldText(Field::Text8);
    if (isBlankName(outputFileName)) {
        host.showMessage("Must enter an output filename");
        return;
    }
    // The name is written into the report's header.
    if (holdsControlCharacter(inputFileName)) {
        host.showMessage("Cannot open input file \"" + printableName(inputFileName) +
                         "\": the name holds a control character");
        return;
    }
    // Writing the report over the list it is read from would destroy the list.
    if (sameFile(inputFileName, outputFileName)) {
        host.showMessage("The output file \"" + printableName(outputFileName) +
                         "\" is the input file; choose another output filename");
        return;
    }
    // A report name that cannot be written stops the run before the list is
    // read into the window.
    if (std::string refused = checkOutputTarget(outputFileName, "report file"); !refused.empty()) {
        host.showMessage(refused);
        return;
    }
    // The target is checked here, before anything changes, so that a number it
    // cannot take stops the run before the report is written.
    std::optional<double> target = 0.0;
    if (host.targetLineTicked()) {
        target = readNumberField(host, Field::Text10, "target impedance line at (Ohms)");
        if (!target) {
            return;
        }
    }

    host.setStartCaption("Running");

    ListFileOpen input = openListFile(inputFileName);
    if (!input.error.empty()) {
        host.showMessage(input.error);
        host.setStartCaption("Start");
        return;
    }
    const bool foundStartData = readListComments(*input.file, runComments);
    if (!input.file->problem().empty()) {
        host.showMessage(
            listFileError(inputFileName, input.file->problemLine(), input.file->problem()));
        host.setStartCaption("Start");
        return;
    }
    if (!foundStartData) {
        host.showMessage("Did not find a 'startdata' line!");
        host.setStartCaption("Start");
        return;
    }
    // The entries are checked before the comments box changes, so a refused
    // list leaves the window as it was.
    ListEntries entries = readListEntries(*input.file, state.bank);
    input.file.reset(); // closed before the report is written
    if (!entries.error.empty()) {
        host.showMessage(listFileError(inputFileName, entries.errorLine, entries.error));
        host.setStartCaption("Start");
        return;
    }
    host.setFieldText(Field::Text9, runComments);
    state.valueCount = entries.valueCount;

    host.setFieldText(Field::Text4, formatGeneralNumber(state.valueCount));
    host.setFieldText(Field::Text3, formatGeneralNumber(entries.totalCapacitanceMicrofarads));
    host.repaintMainWindow();

    ReportFile report;
    std::string error = report.create(outputFileName);
    if (!error.empty()) {
        host.showMessage(error);
        return;
    }
    report.write(listReportOpening(
        localTimeNow(), host.fieldText(Field::Text9),
        {inputFileName, outputFileName, state.valueCount, entries.totalCapacitanceMicrofarads},
        state.bank));

    keepGraphCopy(host);
    host.graph().drawgraphframe(state.curveNumber, outputFileName);
    host.setStartCaption("Running");
    host.repaintStartButton();

    const FrequencySelection frequencies = host.selectedFrequencies();
    if (frequencies.endExponent <= frequencies.startExponent) {
        stopForFrequencies(host, report);
        return;
    }
    if (!sweepBank(host, report, frequencies, frequencies.stepFraction)) {
        return;
    }

    if (host.targetLineTicked() && *target >= 0.00001) {
        host.graph().drawTargetLine(*target);
    }
    finishRun(host, report, runComments);
}

void finishRun(RunHost& host, ReportFile& report, const std::string& comments) {
    report.write(reportEndStamp(localTimeNow()));
    std::string error = report.close();
    if (!error.empty()) {
        // Without its report the run has not completed: the graph goes back,
        // and the next run draws in this run's colour and legend row.
        putGraphBack(host);
        host.setStartCaption("Start");
        host.repaintMainWindow();
        host.showMessage(error);
        return;
    }
    host.setStartCaption("Start");
    host.runState().curveNumber += 1;
    host.setGraphComments(comments);
    host.beep();
    host.beep();
    host.showGraph();
}

} // namespace bypass
