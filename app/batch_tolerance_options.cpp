// The options of the Monte Carlo over part tolerances.
#include "app/batch_options.h"

namespace bypass {

// The callbacks hold a reference to the request inside commandLine's record, so that record has to
// stay in place until parsing is done.
void addToleranceOptions(BatchCommandLine& commandLine) {
    BatchOptions& record = commandLine.record();
    ToleranceRequest& request = record.tolerance;
    commandLine.addRunSynopsis("[--monte-carlo N [--seed S] [--envelope FILE.csv]]");

    commandLine.startSection("Tolerances (with --net, whose file states them, and a target):");
    CLI::Option* boards = commandLine.addValue(
        "--monte-carlo", "N",
        "after the run, N boards (1 to 1e7), every capacitor's C,\n"
        "ESL, ESR and mounting drawn within the net's tolerances,\n"
        "judged against the target on the --points-per-decade grid\n"
        "with every maximum closed in on: the yield with its 95 %\n"
        "(Wilson) interval, where failing boards fail most often\n"
        "and the part that matters most there (one-at-a-time)",
        [&request](const std::string& text) { return readBoardCount(text, request.boards); });
    CLI::Option* seed =
        commandLine.addValue("--seed", "S",
                             "the seed of the draws, a whole number (default 1): the same seed\n"
                             "gives the same boards on any number of threads",
                             [&request](const std::string& text) {
                                 // Noted apart from the value, because typing "--seed 1" stores
                                 // the same number as the default. The flag later goes to
                                 // monteCarloText together with the result.
                                 request.seedGiven = true;
                                 return readSeed(text, request.seed);
                             });
    CLI::Option* envelope =
        commandLine.addFile("--envelope", "FILE",
                            "the boards' |Z| as CSV at the frequencies --csv uses: frequency_Hz,\n"
                            "nominal_ohm, min_ohm, p5_ohm, median_ohm, p95_ohm, max_ohm",
                            request.envelopeFile, "envelope file");
    // Both options would have nothing to act on without boards, so each is tied to --monte-carlo
    // with its own message.
    commandLine.need(seed, boards, "--seed goes with --monte-carlo");
    commandLine.need(envelope, boards, "--envelope goes with --monte-carlo");

    // Tests the stored target and not an option's presence, so either way of giving a target
    // satisfies it. With target and net both absent, the target is asked for first. Whether the
    // net really states tolerances cannot be told from the command line; checkToleranceNet does
    // that once the net has been read.
    commandLine.addRule([&record, boards]() -> std::string {
        if (record.fitMode || !BatchCommandLine::given(boards)) {
            return {};
        }
        if (!record.results.targetOhms) {
            return "--monte-carlo needs a target: --target or --target-from";
        }
        if (record.netFile.empty()) {
            return "--monte-carlo needs the tolerances of a net file: --net FILE";
        }
        return {};
    });
}

} // namespace bypass
