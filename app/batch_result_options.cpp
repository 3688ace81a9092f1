// The options of what a run hands on besides its report: the target, the
// exports, the analysis and the JSON.
#include "app/batch_options.h"
#include "app/option_values.h"
#include "engine/numbers/leading_number.h"

namespace bypass {

// The order of the calls is the order of the synopsis and the help text. The readers keep
// references into the record inside commandLine, so they are valid only as long as that object
// lives; it cannot be copied, which keeps them from pointing into another one's record.
void addResultOptions(BatchCommandLine& commandLine) {
    BatchOptions& record = commandLine.record();
    ResultRequest& request = record.results;
    commandLine.addRunSynopsis("[--target OHMS | --target-from V,PERCENT,AMPS]");
    commandLine.addRunSynopsis("[--require-target] [--touchstone FILE.s1p]");
    commandLine.addRunSynopsis("[--csv FILE.csv] [--points-per-decade N]");
    commandLine.addRunSynopsis("[--analysis FILE] [--json FILE]");

    commandLine.startSection("Target impedance (the report does not change):");
    // The pointer is kept for the exclusion and the rule below, which ask whether the option was
    // given.
    CLI::Option* target =
        commandLine.addValue("--target", "OHMS",
                             "check the bank against a target impedance (above 0, at most\n"
                             "1e6 ohm): after the run, print each band where |Z| exceeds\n"
                             "it with its worst point, or that it meets it; with --list\n"
                             "the target line is drawn too",
                             [&request](const std::string& text) -> std::string {
                                 // An empty return tells addValue that the text was accepted. On
                                 // an error the request is left as it was.
                                 const TargetImpedance parsed = parseTargetImpedance(text);
                                 if (!parsed.error.empty()) {
                                     return "--target: " + parsed.error;
                                 }
                                 request.targetOhms = parsed.ohms;
                                 return {};
                             });
    CLI::Option* targetFrom =
        commandLine.addValue("--target-from", "V,PERCENT,AMPS",
                             "the target from the rail, Z = V x ripple / step current, as\n"
                             "\"Target from rail...\" gives it (1.8,3,5: 0.0108 ohm)",
                             [&request](const std::string& text) -> std::string {
                                 // For 1.8,3,5 the target is 1.8 V x 0.03 / 5 A = 0.054 / 5 =
                                 // 0.0108 ohm.
                                 const RailTargetResult rail = parseTargetFromRail(text);
                                 if (!rail.error.empty()) {
                                     return "--target-from: " + rail.error;
                                 }
                                 // The rail's figures are kept beside the plain number. targetOhms
                                 // is set as well, so code such as applyTarget reads one field
                                 // whichever option gave the target.
                                 request.railTarget = rail.target;
                                 // What the rail dialog puts into the target field, read as the
                                 // field is.
                                 request.targetOhms =
                                     readFieldNumber(railTargetFieldText(rail.target));
                                 return {};
                             });
    // Both readers write targetOhms, so if the two were accepted together one would silently
    // replace the other.
    commandLine.exclude(target, targetFrom,
                        "--target and --target-from both set the target; give one of them");
    // Only records the wish; targetRequirementFailed compares it with the compliance result after
    // the run.
    CLI::Option* requireTarget = commandLine.addFlag(
        "--require-target", "exit with status 3 when the bank exceeds the target anywhere",
        request.requireTarget);

    commandLine.startSection("Results for other programs, written after a completed run:");
    // This pointer and the next are kept because the rule below accepts --points-per-decade only
    // where something uses it.
    CLI::Option* touchstone =
        commandLine.addFile("--touchstone", "FILE",
                            "the bank's impedance as Touchstone 1.1, one-port Z in ohms\n"
                            "(# HZ Z RI R 1), at log-spaced frequencies and at every\n"
                            "turning point's own frequency",
                            request.touchstoneFile, "Touchstone file");
    CLI::Option* csv = commandLine.addFile("--csv", "FILE",
                                           "the same points as CSV: frequency_Hz, Z_real_ohm,\n"
                                           "Z_imag_ohm, Z_magnitude_ohm, phase_deg",
                                           request.csvFile, "CSV file");
    // The rule needs the option itself, not its value: a given 200 and the default 200 look the
    // same in the request.
    CLI::Option* points =
        commandLine.addValue("--points-per-decade", "N",
                             "points per decade of the exports, of --spice's analysis\n"
                             "and of a SPICE model's points with --fit: 1 to 10000\n"
                             "(default 200); the grid of --monte-carlo too",
                             [&request](const std::string& text) -> std::string {
                                 const PointsPerDecade parsed = parsePointsPerDecade(text);
                                 if (!parsed.error.empty()) {
                                     return "--points-per-decade: " + parsed.error;
                                 }
                                 request.pointsPerDecade = parsed.value;
                                 return {};
                             });
    commandLine.addFile("--analysis", "FILE",
                        "what makes each anti-resonance peak and what would lower it",
                        request.analysisFile, "analysis file");
    commandLine.addFile("--json", "FILE",
                        "the run as one JSON document: inputs, bank, turning points,\n"
                        "compliance with the target, analysis",
                        request.jsonFile, "JSON file");

    // Runs after all options have been read, so their order on the command line does not matter.
    // The option pointers are captured by value because the local variables are gone by then.
    commandLine.addRule([&record, &request, target, targetFrom, requireTarget, touchstone, csv,
                         points]() -> std::string {
        // The fit mode takes --points-per-decade for a SPICE model's points, so the demand for an
        // export does not apply there.
        if (record.fitMode) {
            return {};
        }
        using Line = BatchCommandLine;
        // --spice and the Monte Carlo are looked up in the record, since their options are
        // declared by other functions and there are no pointers to them here.
        if (Line::given(points) && !Line::given(touchstone) && !Line::given(csv) &&
            request.spiceFile.empty() && !record.tolerance.wanted()) {
            return "--points-per-decade goes with --touchstone, --csv or --spice";
        }
        // Without a target there is no compliance result, and targetRequirementFailed counts that
        // as a failure, so such a run would fail whatever its bank.
        if (Line::given(requireTarget) && !Line::given(target) && !Line::given(targetFrom)) {
            return "--require-target needs a target: --target or --target-from";
        }
        return {};
    });
}

} // namespace bypass
