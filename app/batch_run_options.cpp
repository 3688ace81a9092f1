// The options of a run: its report, its bank, its frequencies, its comments,
// its pictures and the workers it runs on.
#include "app/batch_options.h"
#include "app/option_values.h"

#include <map>

namespace bypass {

namespace {

// The choices of the window's frequency options, by the texts they take.
template <typename Value>
std::function<std::string(const std::string&)> chooseFrom(std::map<std::string, Value> choices,
                                                          Value& chosen, std::string refusal) {
    // The returned callback owns its table and refusal text, both moved in, but holds chosen by
    // reference. The field passed as chosen must therefore outlive the callback; the callers below
    // pass fields of the command line's record, not locals.
    return [choices = std::move(choices), &chosen,
            refusal = std::move(refusal)](const std::string& text) -> std::string {
        // The typed text has to equal a key exactly, since nothing is converted to a number: with
        // the --start table "6" is found, while "06" and "6.0" are refused. A refusal leaves
        // chosen as it was.
        auto found = choices.find(text);
        if (found == choices.end()) {
            return refusal;
        }
        chosen = found->second;
        return {};
    };
}

} // namespace

// Values go straight into commandLine's record, through bound fields or callbacks. An option
// pointer is kept where a later rule has to ask whether that option was given, which the stored
// value alone may not tell. Conditions that join several options sit in the rules, because the
// callback of one option sees nothing but its own text.
void addRunOptions(BatchCommandLine& commandLine) {
    BatchOptions& record = commandLine.record();
    commandLine.addRunSynopsis("--output REPORT");
    commandLine.addRunSynopsis("[--values N --caps M --resistance R | --list FILE]");
    commandLine.addRunSynopsis("[--start 5|6|7|8] [--end 7|8|9|10] [--step 0.01|0.001]");
    commandLine.addRunSynopsis("[--comments TEXT] [--graph PNG] [--legend PNG]");

    CLI::Option* output = commandLine.addFile(
        "--output", "REPORT", "report file to write (replaces a regular file of that name)",
        record.reportFile, nullptr);
    // The three numbers of the generated bank are stored as typed. Neither their conversion nor
    // the ranges named in the help texts are applied here, so code that reads these fields still
    // has text to parse.
    CLI::Option* values = commandLine.addText(
        "--values", "N", "number of capacitor values of the generated bank (2 to 500)",
        record.valuesText);
    CLI::Option* caps = commandLine.addText("--caps", "M", "capacitors of each value (at least 1)",
                                            record.capsText);
    CLI::Option* resistance = commandLine.addText(
        "--resistance", "R", "series resistance of every capacitor, ohms (not 0)",
        record.resistanceText);
    CLI::Option* list =
        commandLine.addFile("--list", "FILE", "read the bank from a capacitor list file instead",
                            record.listFile, nullptr, true);
    commandLine.addValue("--start", "E", "start frequency 10^E Hz: 5, 6 (default), 7 or 8",
                         chooseFrom<int>({{"5", 5}, {"6", 6}, {"7", 7}, {"8", 8}},
                                         record.frequencies.startExponent,
                                         "--start must be 5, 6, 7 or 8"));
    commandLine.addValue("--end", "E", "end frequency 10^E Hz: 7, 8, 9 (default) or 10",
                         chooseFrom<int>({{"7", 7}, {"8", 8}, {"9", 9}, {"10", 10}},
                                         record.frequencies.endExponent,
                                         "--end must be 7, 8, 9 or 10"));
    // The keys are percentages and the stored values fractions: 0.01 % is 0.01 / 100 = 0.0001, and
    // 0.001 % is 0.00001. Each step has two keys, with and without the leading zero, because the
    // lookup compares text; "0.010" would be refused.
    commandLine.addValue(
        "--step", "P", "frequency step in percent: 0.01 (default) or 0.001",
        chooseFrom<double>(
            {{"0.01", 0.0001}, {".01", 0.0001}, {"0.001", 0.00001}, {".001", 0.00001}},
            record.frequencies.stepFraction, "--step must be 0.01 or 0.001"));
    commandLine.addText("--comments", "TEXT", "comments for the report", record.comments);
    CLI::Option* graph =
        commandLine.addFile("--graph", "PNG", "save the graph as a PNG picture after the run",
                            record.graphFile, "picture");
    commandLine.addFile("--legend", "PNG", "save the legend (output files) as a PNG picture",
                        record.legendFile, "picture");

    commandLine.addRunSynopsis("[--net FILE.toml [--contributors]]");
    CLI::Option* net =
        commandLine.addFile("--net", "FILE",
                            "the power net around the bank, from a TOML net file\n"
                            "(regulator, planes, spreading, mounting, DC bias; see\n"
                            "docs/net-file.md): every result is then the net's\n"
                            "impedance, the report gains a net section after the bank\n"
                            "table, and warnings go to standard error",
                            record.netFile, nullptr, true);
    CLI::Option* contributors =
        commandLine.addFlag("--contributors",
                            "on the --graph picture, the net's VRM, plane and bank\n"
                            "(the capacitors with their mounting) each alone, as thin\n"
                            "dashed curves beside the net's curve, with their key",
                            record.contributors);
    // The option pointers are captured by value, since the local variables holding them are gone
    // once this function returns; record is captured by reference and has to live as long as the
    // rule. With both --graph and --net absent, the message about --graph is the one returned.
    commandLine.addRule([&record, contributors, graph, net]() -> std::string {
        if (record.fitMode || !BatchCommandLine::given(contributors)) {
            return {}; // fit mode refuses it as any other run option
        }
        if (!BatchCommandLine::given(graph)) {
            return "--contributors goes with --graph";
        }
        if (!BatchCommandLine::given(net)) {
            return "--contributors goes with --net";
        }
        return {};
    });

    // Besides checking, this rule settles where the bank comes from. In fit mode it returns before
    // either, so --output is not demanded there and fromList keeps its earlier value.
    commandLine.addRule([&record, output, values, caps, resistance, list]() -> std::string {
        if (record.fitMode) {
            return {};
        }
        if (!BatchCommandLine::given(output)) {
            return "--output is required";
        }
        // Set from the presence of --list and not from its text, and before the conflict test that
        // reads it. Code that uses fromList has to run after this rule.
        record.fromList = BatchCommandLine::given(list);
        // One of the three generated-bank options is enough for the refusal: "--list a.txt --caps
        // 10" is turned down even though --values and --resistance are absent, so no typed bank
        // number is silently ignored.
        if (record.fromList && (BatchCommandLine::given(values) || BatchCommandLine::given(caps) ||
                                BatchCommandLine::given(resistance))) {
            return "--list cannot be combined with --values, --caps or --resistance";
        }
        return {};
    });
}

void addWorkerOptions(BatchCommandLine& commandLine) {
    BatchOptions& record = commandLine.record();
    commandLine.addRunSynopsis("[--threads N]");
    commandLine.startSection("");
    commandLine.addValue("--threads", "N",
                         "workers that share the run's sweep: 1 to 1024 (default: one\n"
                         "per core); the results are the same on any number",
                         [&record](const std::string& text) -> std::string {
                             // The parser's message gets the option's name in front. The record's
                             // thread count is assigned after the error test, so a refused text
                             // does not change it.
                             const ThreadCount threads = parseThreadCount(text);
                             if (!threads.error.empty()) {
                                 return "--threads: " + threads.error;
                             }
                             record.threads = threads.value;
                             return {};
                         });
}

} // namespace bypass
