/*
 * Reads the step-load options, judges whether a net can answer them, computes the droop and writes
 * it as text and CSV. The options fill one TransientRequest, whose load goes to stepResponse with
 * the circuit. Parsing sees the command line alone, so what depends on the net is left to
 * transientRefusal. runTransient returns its texts and the response without printing or writing;
 * writeTransientFiles then takes that response, so it can be called only when there is one.
 */
#include "app/batch_transient.h"

#include "app/batch_options.h"
#include "engine/files/output_file.h"
#include "engine/numbers/number_text.h"
#include "engine/transient/transient_csv.h"

#include <cmath>
#include <vector>

namespace bypass {

namespace {

// A number of the option as a whole; empty error when it is one.
std::string wholeNumber(std::string_view text, std::string_view what, double& value) {
    // "Whole" means that the entire text must be a number, not that it must be an integer: 1e-9 is
    // a valid rise time. The parameter what opens the message, so one function serves current,
    // rise time and span. On an error value is not assigned.
    const PlainNumber number = parsePlainNumber(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    switch (number.status) {
    case PlainNumberStatus::Missing:
        return std::string(what) + " is missing";
    case PlainNumberStatus::NotANumber:
        return std::string(what) + " " + quoted + " is not a number";
    case PlainNumberStatus::OutOfRange:
        return std::string(what) + " " + quoted + " is out of range";
    case PlainNumberStatus::Number:
        break;
    }
    value = number.value;
    return {};
}

// "5,2e-9" gives 5 A and 2e-9 s. For "5" there is no comma, find returns npos, substr takes the
// whole text as the current, and the default rise time stands.
std::string parseStepLoad(const std::string& text, StepLoad& load) {
    const size_t comma = text.find(',');
    const std::string ampsText = text.substr(0, comma);
    double amps = 0;
    if (std::string error = wholeNumber(ampsText, "the step current", amps); !error.empty()) {
        return "--step-load: " + error;
    }
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused together with 0 and negative currents.
    if (!(amps > 0) || !std::isfinite(amps)) {
        return "--step-load: the step current must be above 0 A, not " + shortestNumberText(amps);
    }
    double rise = defaultRiseSeconds;
    if (comma != std::string::npos) {
        const std::string riseText = text.substr(comma + 1);
        // A second comma is caught before the number is parsed, so "5,1e-9,3" gets a message
        // showing the expected form instead of a complaint about the number "1e-9,3".
        if (riseText.find(',') != std::string::npos) {
            return "--step-load takes AMPS or AMPS,RISE_S (for example 5,1e-9), not \"" + text +
                   "\"";
        }
        if (std::string error = wholeNumber(riseText, "the rise time", rise); !error.empty()) {
            return "--step-load: " + error;
        }
        if (!(rise >= 0) || !std::isfinite(rise)) {
            return "--step-load: the rise time must be 0 s or more, not " +
                   shortestNumberText(rise);
        }
    }
    // Both fields are stored after both parts have passed, so a bad rise time does not leave a
    // half-updated load. The span is not touched here: --transient-span writes it into the same
    // load, and the two options may come in either order.
    load.amps = amps;
    load.riseSeconds = rise == 0 ? 0.0 : rise; // -0 is 0
    return {};
}

// Returns the message without a line end; writeTransientFiles adds one for each failed file.
std::string writeCsv(const std::string& path, const char* kind, const std::string& text) {
    OutputFile file(kind);
    if (std::optional<FileProblem> refused = file.create(path)) {
        return refused->message();
    }
    file.write(text);
    if (std::optional<FileProblem> failed = file.commit()) {
        return failed->message();
    }
    return {};
}

} // namespace

void addTransientOptions(BatchCommandLine& commandLine) {
    TransientRequest& request = commandLine.record().transient;
    commandLine.addRunSynopsis("[--step-load AMPS[,RISE_S] [--transient FILE.csv]");
    commandLine.addRunSynopsis(" [--worst-case] [--worst-waveform FILE.csv]");
    commandLine.addRunSynopsis(" [--transient-span S]]");
    commandLine.startSection("The rail in time (with --net; the report does not change):");
    CLI::Option* step =
        commandLine.addValue("--step-load", "AMPS[,RISE_S]",
                             "the droop at the load for a load current rising linearly from\n"
                             "0 to AMPS in RISE_S seconds (default 1e-9; 0, an ideal step,\n"
                             "only with a plane and no spreading inductance), exact from the\n"
                             "net's poles and residues; prints \"peak droop: V V at T s\".\n"
                             "Needs a net with a VRM; the plane's loss tangent is left out",
                             [&request](const std::string& text) -> std::string {
                                 request.stepGiven = true;
                                 return parseStepLoad(text, request.load);
                             });
    CLI::Option* droop =
        commandLine.addFile("--transient", "FILE",
                            "the droop as CSV: time_s, droop_v (positive when the rail\n"
                            "falls), a jump as two rows at one time",
                            request.droopFile, "transient CSV file");
    CLI::Option* worst =
        commandLine.addFlag("--worst-case",
                            "print \"worst-case droop: V V\": the largest droop of any load\n"
                            "switching between 0 and AMPS through edges of RISE_S (the\n"
                            "reverse-pulse bound)",
                            request.worstCase);
    CLI::Option* waveform = commandLine.addFile(
        "--worst-waveform", "FILE", "the load that reaches the worst case as CSV: time_s, load_a",
        request.worstWaveformFile, "worst-waveform CSV file");
    CLI::Option* span = commandLine.addValue(
        "--transient-span", "S",
        "the droop's time span in seconds (default: until it stays\n"
        "within 0.1 % of its final value)",
        [&request](const std::string& text) -> std::string {
            double seconds = 0;
            if (std::string error = wholeNumber(text, "the time span", seconds); !error.empty()) {
                return "--transient-span: " + error;
            }
            // Unlike the rise time, a span of 0 is refused, as it would leave no time to show.
            if (!(seconds > 0) || !std::isfinite(seconds)) {
                return "--transient-span: the time span must be above 0 s, not " +
                       shortestNumberText(seconds);
            }
            request.load.spanSeconds = seconds;
            return {};
        });
    // The four options refine or save the step load's answer, so each is tied to --step-load, and
    // the message takes its name from the option itself.
    for (CLI::Option* option : {droop, worst, waveform, span}) {
        commandLine.need(option, step, option->get_name() + " goes with --step-load");
    }
}

std::string transientRefusal(const TransientRequest& request, const PowerNet& net) {
    if (!net.vrm) {
        return noVrmRefusal;
    }
    // A spreading entry whose inductance is 0 counts as having none, so it does not stand in the
    // way of an ideal step.
    const bool seriesInductance = net.spreading && net.spreading->inductanceHenries != 0;
    // The voltage across an inductance is L di/dt. With 10 pH, 5 A rising in 1 ns gives 1e-11 x 5
    // / 1e-9 = 0.05 V, and the value grows without limit as the rise time goes to 0. A finite rise
    // time passes this test on a net with or without a plane.
    if (request.load.riseSeconds == 0 && (!net.plane || seriesInductance)) {
        return "an ideal step (rise time 0) needs an impedance that stays bounded at high "
               "frequency (a plane and no spreading inductance): give a rise time";
    }
    return {};
}

// Success is told by run.response being set, not by run.err being empty: the note about the
// ignored plane loss also goes to err while the run succeeds.
TransientRun runTransient(const TransientRequest& request, const NetCircuit& circuit) {
    TransientRun run;
    StepResponseResult result = stepResponse(circuit, request.load);
    if (!result.response) {
        run.err = result.error;
        return run;
    }
    // A reference into result, so the texts are built before the response is moved out below.
    const StepResponse& response = *result.response;
    if (response.planeLossIgnored) {
        run.err += std::string(planeLossNote) + "\n";
    }
    run.out = "peak droop: " + significantNumberText(response.peakDroopVolts, 10) + " V at " +
              significantNumberText(response.peakTimeSeconds, 10) + " s\n";
    if (request.worstCase) {
        run.out +=
            "worst-case droop: " + significantNumberText(response.worstCaseDroopVolts, 10) + " V\n";
    }
    run.response = std::move(result.response);
    return run;
}

// The two files are independent: when the droop file fails, the worst waveform is still tried, and
// errors may gain two lines. With neither file asked for, the answer is true.
bool writeTransientFiles(const TransientRequest& request, const StepResponse& response,
                         std::string& errors) {
    bool written = true;
    if (!request.droopFile.empty()) {
        const std::string error = writeCsv(request.droopFile, "transient CSV file",
                                           timePointsCsv(droopCsvHeader, response.droop));
        if (!error.empty()) {
            errors += error + "\n";
            written = false;
        }
    }
    if (!request.worstWaveformFile.empty()) {
        const std::string error = writeCsv(request.worstWaveformFile, "worst-waveform CSV file",
                                           timePointsCsv(worstLoadCsvHeader, response.worstLoad));
        if (!error.empty()) {
            errors += error + "\n";
            written = false;
        }
    }
    return written;
}

} // namespace bypass
