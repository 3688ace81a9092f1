/*
 * Runs one optimiser command, from its argument list to an exit status, two output texts and the
 * result files. Option values are checked first, then the output names, and only then are the
 * library, mask and net files read, so a bad command line is refused before a search starts. The
 * pieces gather in one OptimiseProblem, which checkProblem judges as a whole before
 * optimiseSelection searches it. Text collects in the outcome and nothing is printed here; the
 * result files are written last.
 */
#include "app/batch_optimise.h"

#include "app/option_values.h"

#include "engine/analysis/rail_target.h"
#include "engine/analysis/target_compliance.h"
#include "engine/files/file_problem.h"
#include "engine/files/net_file.h"
#include "engine/files/output_file.h"
#include "engine/optimiser/library_file.h"
#include "engine/optimiser/optimiser.h"
#include "engine/optimiser/result_summary.h"
#include "engine/sweep/worker_pool.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>

namespace bypass {

// A const pointer at namespace scope would be private to this file; the extern declarations in the
// header included above give this one and optimiseHelp external linkage. The options are declared
// separately in runOptimiseBatch, so a new one has to be added in both places.
const char* const optimiseUsage =
    "       bypasscalc-batch --optimise LIBRARY --band F1,F2\n"
    "                        (--target OHMS | --target-from V,PERCENT,AMPS\n"
    "                         | --target-mask FILE)\n"
    "                        [--net FILE] [--objective count|lines|cost]\n"
    "                        [--max-total N] [--time-limit S] [--write-list FILE]\n"
    "                        [--json FILE] [--threads N]\n";

// The limits, defaults and exit statuses are plain text here. A change to optimiseLowestHz,
// optimiseHighestHz, the default objective or a status in runOptimiseBatch does not reach this
// text and has to be repeated in it.
const char* const optimiseHelp =
    "The optimiser (the fewest or cheapest capacitors that hold a target):\n"
    "  --optimise LIBRARY  a capacitor list file of the parts that may be used, each\n"
    "                      entry's count the most of it allowed (0: not used)\n"
    "  --band F1,F2        the band the target must hold in, Hz, within 1e5 to 1e10\n"
    "  --target-mask FILE  the target as CSV lines \"frequency_Hz, ohm\" (a header line\n"
    "                      may come first), linear in log f and log Z between points,\n"
    "                      held at the first and last point's value outside them\n"
    "  --net FILE          the power net around the bank (regulator, plane,\n"
    "                      spreading, mounting, DC bias; [[part]] cost)\n"
    "  --objective WHAT    count (total capacitors, the default), lines (distinct\n"
    "                      parts, then total) or cost (the [[part]] costs); ties go\n"
    "                      to fewer distinct parts, then to the larger worst-case\n"
    "                      margin\n"
    "  --max-total N       at most N capacitors in all (at least 1)\n"
    "  --time-limit S      stop after S seconds with the best bank and its proven gap\n"
    "  --write-list FILE   the bank as a list file: every library entry in its order\n"
    "                      with its chosen count (0 for parts not used)\n"
    "  --threads N         worker threads (default: one per hardware thread); the\n"
    "                      answer and the search's size are the same on any number\n"
    "  With --optimise, --json FILE writes the result: status, objective,\n"
    "  objective_value, lower_bound, counts, total_count, worst_ratio,\n"
    "  worst_frequency_hz, nodes, seconds. Standard output: the chosen bank as list\n"
    "  lines; standard error: the status, the objective and its lower bound, the\n"
    "  worst margin and where, the search's size and time. Exit status: 0 optimal or\n"
    "  feasible, 3 infeasible, 4 stopped before any bank was found, 1 a file refused\n"
    "  or not written, 2 a bad option value.\n";

namespace {

// Splits at the first comma and wants each half to be a number to its last character. "1e5,1e9"
// gives 100000 and 1e9; "1e5,1e9,2" is refused because strtod stops at the second comma. The order
// and the limits of the two are left to runOptimiseBatch.
std::optional<std::pair<double, double>> parseBand(const std::string& text) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return std::nullopt;
    }
    const std::string first = text.substr(0, comma), second = text.substr(comma + 1);
    char* end = nullptr;
    const double f1 = std::strtod(first.c_str(), &end);
    // strtod on an empty text returns 0 and leaves end at the closing zero byte, so without the
    // empty test ",1e9" would pass as a band from 0 Hz.
    if (first.empty() || *end != '\0') {
        return std::nullopt;
    }
    const double f2 = std::strtod(second.c_str(), &end);
    // strtod also reads "inf" and "nan" and gives infinity for an overflow such as 1e999; the
    // isfinite tests refuse these, so the caller compares ordinary numbers.
    if (second.empty() || *end != '\0' || !std::isfinite(f1) || !std::isfinite(f2)) {
        return std::nullopt;
    }
    return std::make_pair(f1, f2);
}

// JSON has no infinity or NaN, so these become null. With 17 significant digits the same double
// comes back when the text is read: 0.1 is written as 0.10000000000000001. The longest such text
// has 24 characters, which fits the buffer.
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) {
        return "null";
    }
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The result carries its own quotes, so resultJson adds none. A quote or backslash gets a
// backslash before it, a control character becomes a six-character escape (000a in hex for a
// newline), and other bytes pass unchanged, which keeps UTF-8 sequences whole.
std::string jsonText(const std::string& text) {
    std::string out = "\"";
    // Unsigned, because a byte above 0x7f in a signed char would be negative, pass the test for
    // below 0x20 and be escaped as a control character.
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The keys are the same for every status; a value that has no meaning is null instead of being
// left out. That is objective_value when no bank was found and lower_bound when the problem is
// infeasible.
std::string resultJson(const OptimiseResult& result) {
    const bool found =
        result.status == OptimiseStatus::Optimal || result.status == OptimiseStatus::Feasible;
    std::ostringstream json;
    json << "{\"status\": " << jsonText(statusName(result.status))
         << ", \"objective\": " << jsonText(objectiveName(result.objective))
         << ", \"objective_value\": " << (found ? jsonNumber(result.objectiveValue) : "null")
         << ", \"lower_bound\": "
         << (result.status == OptimiseStatus::Infeasible ? "null" : jsonNumber(result.lowerBound))
         << ", \"counts\": [";
    // The separator goes before each count except the first, so an empty list still gives valid
    // brackets.
    for (size_t i = 0; i < result.counts.size(); ++i) {
        json << (i == 0 ? "" : ", ") << result.counts[i];
    }
    json << "], \"total_count\": " << result.totalCount
         << ", \"worst_ratio\": " << jsonNumber(result.worstRatio)
         << ", \"worst_frequency_hz\": " << jsonNumber(result.worstFrequencyHz)
         << ", \"nodes\": " << result.nodes << ", \"seconds\": " << jsonNumber(result.seconds)
         << "}\n";
    return json.str();
}

} // namespace

// Takes both spellings, the option as a word of its own and the form with "=". rfind from position
// 0 can match only at the start of the argument, and the "=" keeps longer option names from
// matching.
bool asksForOptimise(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
        if (argument == "--optimise" || argument.rfind("--optimise=", 0) == 0) {
            return true;
        }
    }
    return false;
}

OptimiseBatchOutcome runOptimiseBatch(const std::vector<std::string>& arguments, WorkerPool* pool) {
    OptimiseBatchOutcome outcome;
    // Only status 2 messages get the program's name in front. The text is appended, so a warning
    // collected earlier, such as the one on the mask's coverage, stays ahead of the refusal.
    auto refuse = [&](int status, const std::string& message) {
        outcome.exitStatus = status;
        outcome.err += (status == 2 ? "bypasscalc-batch: " : "") + message + "\n";
        return outcome;
    };
    CLI::App app{"bypasscalc-batch --optimise"};
    std::string libraryPath, bandText, targetText, targetFromText, maskPath, netPath;
    std::string objectiveText = "count", writeList, jsonPath;
    // Optional, so that an option left out differs from one given a bad value: --max-total 0 is
    // refused below, while no --max-total leaves problem.maxTotal empty.
    std::optional<int> maxTotal, threads;
    std::optional<double> timeLimit;
    app.add_option("--optimise", libraryPath)->required();
    app.add_option("--band", bandText)->required();
    auto* target = app.add_option("--target", targetText);
    auto* targetFrom = app.add_option("--target-from", targetFromText);
    auto* mask = app.add_option("--target-mask", maskPath);
    // CLI11 holds an exclusion in both directions, so these three cover every pair and parse
    // refuses two targets. The choice further down can therefore take the first one it finds.
    target->excludes(targetFrom)->excludes(mask);
    targetFrom->excludes(mask);
    app.add_option("--net", netPath);
    app.add_option("--objective", objectiveText);
    app.add_option("--max-total", maxTotal);
    app.add_option("--time-limit", timeLimit);
    app.add_option("--write-list", writeList);
    app.add_option("--json", jsonPath);
    app.add_option("--threads", threads);
    // CLI11's parse of a vector takes the arguments from its back, so they have to be handed over
    // last first.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& error) {
        return refuse(2, error.what());
    }
    // The option values first: nothing is read before they are usable.
    const auto band = parseBand(bandText);
    if (!band) {
        return refuse(2, "--band must be two frequencies in Hz, F1,F2");
    }
    OptimiseProblem problem;
    problem.fromHz = band->first;
    problem.toHz = band->second;
    // Equal frequencies are refused as well: 1e6,1e6 has no width.
    if (!(problem.fromHz < problem.toHz)) {
        return refuse(2, "--band: F1 must be below F2");
    }
    // Both limits belong to the range, so 1e5,1e10 passes. The numbers in the message are text and
    // do not follow the constants.
    if (!(problem.fromHz >= optimiseLowestHz) || !(problem.toHz <= optimiseHighestHz)) {
        return refuse(2, "--band must lie within 100000 to 1e10 Hz");
    }
    if (objectiveText == "count") {
        problem.objective = OptimiseObjective::Count;
    } else if (objectiveText == "lines") {
        problem.objective = OptimiseObjective::Lines;
    } else if (objectiveText == "cost") {
        problem.objective = OptimiseObjective::Cost;
    } else {
        return refuse(2, "--objective must be count, lines or cost");
    }
    if (maxTotal && *maxTotal < 1) {
        return refuse(2, "--max-total must be at least 1");
    }
    problem.maxTotal = maxTotal;
    // NaN fails this test too. Zero must not pass, because 0 is what the search options carry
    // below when no limit was given.
    if (timeLimit && !(*timeLimit > 0 && std::isfinite(*timeLimit))) {
        return refuse(2, "--time-limit must be a number of seconds above 0");
    }
    if (threads && (*threads < 1 || *threads > 4096)) {
        return refuse(2, "--threads must be from 1 to 4096");
    }
    // A target given as text becomes a flat one here. A mask is only noted as present, since it is
    // a file and files are read after the output names have been checked.
    if (target->count() > 0) {
        const TargetImpedance parsed = parseTargetImpedance(targetText);
        if (!parsed.error.empty()) {
            return refuse(2, "--target: " + parsed.error);
        }
        problem.target = flatTarget(parsed.ohms);
    } else if (targetFrom->count() > 0) {
        const RailTargetResult parsed = parseTargetFromRail(targetFromText);
        if (!parsed.error.empty()) {
            return refuse(2, "--target-from: " + parsed.error);
        }
        problem.target = flatTarget(parsed.target.impedanceOhms);
    } else if (mask->count() == 0) {
        return refuse(2, "one of --target, --target-from and --target-mask is required");
    }
    // The outputs: writable, and none of them an input or the other.
    const std::vector<std::string> inputs{libraryPath, maskPath, netPath};
    // An output that was not asked for has an empty name and is skipped. Checking the names here
    // means that a bad one is reported before the search has spent its time.
    for (const auto& [name, kind] :
         {std::pair{writeList, "list file"}, std::pair{jsonPath, "JSON file"}}) {
        if (name.empty()) {
            continue;
        }
        if (auto problemOf = checkOutputTarget(name, kind)) {
            return refuse(1, problemOf->message());
        }
        // Saving over an input would replace the library, mask or net that the run was made from.
        for (const std::string& input : inputs) {
            if (!input.empty() && sameFile(name, input)) {
                return refuse(1, "Cannot create " + std::string(kind) + " \"" +
                                     printableName(name) + "\": it is an input of this run");
            }
        }
    }
    // The loop compares outputs with inputs only; without this test the JSON, saved second, would
    // replace the list.
    if (!writeList.empty() && !jsonPath.empty() && sameFile(writeList, jsonPath)) {
        return refuse(1, "Cannot create JSON file \"" + printableName(jsonPath) +
                             "\": it is the --write-list file too");
    }
    // The files.
    LibraryFile library;
    // The library is read first because the net's entries are checked against its valueCount. It
    // stays in use to the end, where libraryWithCounts makes the saved list from it.
    if (auto error = readLibraryFile(libraryPath, library)) {
        return refuse(1, *error);
    }
    problem.library = *library.bank;
    problem.valueCount = library.valueCount;
    if (mask->count() > 0) {
        TargetMaskRead read = readTargetMask(maskPath);
        if (!read.error.empty()) {
            return refuse(1, read.error);
        }
        problem.target = std::move(read.mask);
        const std::string warning =
            maskCoverageWarning(problem.target, problem.fromHz, problem.toHz, maskPath);
        // A coverage warning does not stop the run or change its exit status.
        if (!warning.empty()) {
            outcome.err += warning + "\n";
        }
    }
    if (!netPath.empty()) {
        NetFileRead read = readNetFile(netPath);
        if (!read.error.empty()) {
            return refuse(1, read.error);
        }
        const std::string entries = checkNetEntries(read.net, static_cast<int>(library.valueCount));
        if (!entries.empty()) {
            return refuse(1, entries);
        }
        problem.net = std::move(read.net);
    }
    const std::string refused = checkProblem(problem);
    if (!refused.empty()) {
        // The wording of the message decides: under the cost objective, one that contains "cost"
        // counts as a bad option value, status 2, and any other is laid to the library file,
        // status 1. Rewording checkProblem's messages can therefore change the exit status.
        const bool aboutCost = problem.objective == OptimiseObjective::Cost &&
                               refused.find("cost") != std::string::npos;
        return refuse(aboutCost ? 2 : 1, aboutCost
                                             ? "--objective cost: " + refused
                                             : "Error in input file \"" +
                                                   printableName(libraryPath) + "\": " + refused);
    }
    // Declared outside the if so that the pool lives past the search, which reaches it through a
    // plain pointer. With --threads it takes the place of the caller's pool.
    std::unique_ptr<WorkerPool> ownPool;
    if (threads) {
        ownPool = std::make_unique<WorkerPool>(static_cast<unsigned>(*threads));
        pool = ownPool.get();
    }
    OptimiseOptions options;
    options.pool = pool;
    options.timeLimitSeconds = timeLimit.value_or(0);
    const OptimiseResult result = optimiseSelection(problem, options);
    outcome.err += resultSummary(result);
    const bool found =
        result.status == OptimiseStatus::Optimal || result.status == OptimiseStatus::Feasible;
    if (found) {
        for (const std::string& line : chosenListLines(problem.library, result.counts)) {
            outcome.out += line + "\n";
        }
    }
    // Set before any file is saved, so that a failed save can still turn it into 1.
    outcome.exitStatus = found ? 0 : result.status == OptimiseStatus::Infeasible ? 3 : 4;
    // Files only for a search that ran to its end (a stopped one is not
    // complete), and a list only for a bank found.
    if (result.stopped) {
        return outcome;
    }
    // A failure at create or commit replaces the search's status, 0 or 3, with 1. The other file
    // is still tried, and the bank already in outcome.out stays there.
    auto save = [&](const std::string& name, const char* kind, const std::string& text) {
        OutputFile file(kind);
        if (auto problemOf = file.create(name)) {
            outcome.err += problemOf->message() + "\n";
            outcome.exitStatus = 1;
            return;
        }
        file.write(text);
        if (auto problemOf = file.commit()) {
            outcome.err += problemOf->message() + "\n";
            outcome.exitStatus = 1;
        }
    };
    if (!writeList.empty() && found) {
        save(writeList, "list file", libraryWithCounts(library, result.counts));
    }
    // Written for an infeasible problem too, where the list is left out; the exit status then
    // stays 3 unless the save fails.
    if (!jsonPath.empty()) {
        save(jsonPath, "JSON file", resultJson(result));
    }
    return outcome;
}

} // namespace bypass
