// The options of the fit mode: list lines from makers' Touchstone files,
// without a run.
#include "app/batch_options.h"
#include "app/option_values.h"

namespace bypass {

// The readers and bound values write straight into the command line's record while CLI11 parses.
// Whatever depends on several options together is left to the rule at the end, which parse() runs
// once all values are in.
void addFitOptions(BatchCommandLine& commandLine) {
    BatchOptions& record = commandLine.record();
    FitRequest& request = record.fit;
    commandLine.addFitSynopsis("--fit FILE.s2p|MODEL.lib [FILE...] [--count M]");
    commandLine.addFitSynopsis("[--append LIST] [--fit-band F1,F2] [--fit-method NAME]");
    commandLine.addFitSynopsis("[--series-through]");

    commandLine.startSection("List lines from makers' data (no run; nothing else goes with them):");
    // Added directly because the add helpers are for single values. TakeAll overrides the TakeLast
    // default, so "--fit a.s2p --fit b.s2p" keeps both files. A minimum of 0 values lets a bare
    // --fit through CLI11, and the rule below then answers with a message of its own.
    CLI::Option* fit =
        commandLine.app()
            .add_option("--fit", request.files,
                        "fit each Touchstone file (.s1p or .s2p) to one series\n"
                        "R-L-C and print its list line \"M, C, L, R, name\"; the fit\n"
                        "(C, ESL, ESR, self-resonance, largest deviation) goes to\n"
                        "standard error, with a \"warning:\" line when no single\n"
                        "R-L-C comes within 3 dB of the data. A SPICE model (.lib,\n"
                        ".mod, .sub, .cir or .sp) gives a line for each\n"
                        "subcircuit of R, L and C that no other one calls, named\n"
                        "after it: its impedance is computed from the netlist at\n"
                        "--points-per-decade points (200) over the fit band (1e3\n"
                        "to 1e10 Hz) and fitted as a Touchstone file of those\n"
                        "points")
            ->type_name("FILE...")
            ->expected(0, CLI::detail::expected_max_vector_size)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The helpers do this themselves; here it has to be done by hand for --fit to appear in the
    // help and in declaredOptions().
    commandLine.declare(fit);
    CLI::Option* count = commandLine.addValue(
        "--count", "M", "capacitors of the part in the bank, 0 to 1000000 (default 1)",
        [&request](const std::string& text) -> std::string {
            const Count parsed = parseCount(text);
            if (!parsed.error.empty()) {
                // The option's name is added here because parse() passes a reader's text on as it
                // is.
                return "--count: " + parsed.error;
            }
            request.part.count = parsed.value;
            return {};
        });
    CLI::Option* append =
        commandLine.addText("--append", "LIST",
                            "add the lines to the existing list file LIST, after its\n"
                            "last entry, instead of printing them only",
                            request.appendList);
    CLI::Option* band =
        commandLine.addValue("--fit-band", "F1,F2",
                             "fit only the points from F1 to F2 Hz (of a SPICE model:\n"
                             "compute the points from F1 to F2 Hz, both included)",
                             [&request](const std::string& text) -> std::string {
                                 const Band parsed = parseFitBand(text);
                                 if (!parsed.error.empty()) {
                                     return "--fit-band: " + parsed.error;
                                 }
                                 // A band from 0 Hz holds the one point the fit
                                 // cannot take.
                                 if (!(parsed.band.lowHz > 0)) {
                                     // The negated comparison also refuses a NaN, which a test for
                                     // lowHz <= 0 would let through.
                                     return "--fit-band needs 0 < F1 < F2";
                                 }
                                 request.part.band = parsed.band;
                                 return {};
                             });
    CLI::Option* method = commandLine.addValue(
        "--fit-method", "NAME",
        "minimax (the default): the R-L-C whose largest deviation\n"
        "of |Z| from the data is the least, phase breaking ties;\n"
        "least-squares: the least sum of squared deviations of\n"
        "log |Z|",
        [&request](const std::string& text) -> std::string {
            // The match is exact, so "Minimax" is refused. Without the option the request keeps
            // its default method.
            if (text == "minimax") {
                request.part.method = FitMethod::Minimax;
            } else if (text == "least-squares") {
                request.part.method = FitMethod::LeastSquares;
            } else {
                return "--fit-method: The fit method is minimax or least-squares, not \"" + text +
                       "\"";
            }
            return {};
        });
    // The flag can only set a bool, so the rule below turns it into the connection the fit uses.
    CLI::Option* series =
        commandLine.addFlag("--series-through",
                            "two-port data measured with the part in the through line\n"
                            "(default: shunt-through, the part across the line)",
                            record.fitSeriesThrough);
    // The options that make no sense without --fit, which is why --fit itself is not among them.
    const std::vector<CLI::Option*> withFit = {count, append, band, method, series};
    // Marking does two things: any marked option switches parse() to fit mode, and the rule below
    // accepts it beside --fit.
    commandLine.markFitOption(fit);
    for (CLI::Option* option : withFit) {
        commandLine.markFitOption(option);
    }

    // fit and withFit are captured by value because these locals are gone when the rule runs.
    // commandLine and record are captured by reference, so the command line object must stay where
    // it is until then.
    commandLine.addRule([&commandLine, &record, fit, withFit]() -> std::string {
        // The rule is called for ordinary runs too and must let them pass.
        if (!record.fitMode) {
            return {};
        }
        // "--count 3" alone turns fit mode on and is answered here with "--count goes with --fit".
        // Without this step the complaint would be about a missing file.
        if (!BatchCommandLine::given(fit)) {
            for (const CLI::Option* option : withFit) {
                if (BatchCommandLine::given(option)) {
                    return option->get_name() + " goes with --fit";
                }
            }
        }
        // CLI11 gives --fit without a value one empty name.
        if (record.fit.files == std::vector<std::string>{""}) {
            // Clearing the list leads to the refusal below instead of an attempt to fit a file
            // without a name.
            record.fit.files.clear();
        }
        if (record.fit.files.empty()) {
            return "--fit needs at least one Touchstone file or SPICE model";
        }
        // Refusal is the default: a new option elsewhere cannot be combined with --fit until it is
        // marked as a fit option or a shared one. If several are out of place, the first in help
        // order is named.
        for (const CLI::Option* option : commandLine.declaredOptions()) {
            if (BatchCommandLine::given(option) && !commandLine.isFitOption(option)) {
                return "--fit makes list lines, not a run: it cannot be combined with " +
                       option->get_name();
            }
        }
        // Without the flag the connection keeps the value it already has in the request.
        if (record.fitSeriesThrough) {
            record.fit.part.connection = TwoPortConnection::SeriesThrough;
        }
        return {};
    });
}

} // namespace bypass
