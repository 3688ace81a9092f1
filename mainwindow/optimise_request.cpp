/*
 * Turns typed field texts into a problem for the optimiser, or into one sentence that tells why
 * not. The checks stop at the first failure: library path, band, limits and flat target, then the
 * files, then checkProblem on the whole. Later steps use what earlier ones stored: a mask's
 * coverage is measured over the band, and a net's entries are checked against the library's value
 * count.
 */
#include "mainwindow/optimise_request.h"

#include "engine/analysis/target_compliance.h"
#include "engine/files/file_problem.h"
#include "engine/files/net_file.h"
#include "engine/files/target_mask.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace bypass {

namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    // For " \t5e6 " first is 2 and the last kept character is at 4, so 3 characters are taken.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A whole field as one finite number; nothing for anything else.
std::optional<double> fieldNumber(const std::string& text) {
    const std::string value = trimmed(text);
    if (value.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(value.c_str(), &end);
    // strtod stops at the first character it can't use, so "10k" leaves end on the k and is
    // refused. It also accepts "inf" and "nan", which isfinite keeps out, and sets ERANGE for
    // "1e999".
    if (*end != '\0' || errno == ERANGE || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number;
}

std::string quoted(const std::string& text) {
    return "\"" + printableName(text) + "\"";
}

} // namespace

PreparedOptimise prepareOptimise(const OptimiseFieldTexts& texts) {
    PreparedOptimise prepared;
    // Refers to the heap object, so it stays valid when prepared itself is moved.
    OptimiseProblem& problem = *prepared.problem;
    // Moves prepared out, so each use must return at once and not touch it again.
    auto refuse = [&](std::string message) {
        prepared.error = std::move(message);
        return std::move(prepared);
    };
    if (trimmed(texts.libraryPath).empty()) {
        return refuse("Choose the library: a list file of the parts that may be used");
    }
    const std::optional<double> from = fieldNumber(texts.fromHz);
    const std::optional<double> to = fieldNumber(texts.toHz);
    if (!from) {
        return refuse("The band's F1 " + quoted(texts.fromHz) + " is not a frequency in Hz");
    }
    if (!to) {
        return refuse("The band's F2 " + quoted(texts.toHz) + " is not a frequency in Hz");
    }
    problem.fromHz = *from;
    problem.toHz = *to;
    if (!(problem.fromHz < problem.toHz)) {
        return refuse("The band's F1 must be below F2");
    }
    // F1 is already below F2, so one bound on each keeps both inside.
    if (!(problem.fromHz >= optimiseLowestHz) || !(problem.toHz <= optimiseHighestHz)) {
        return refuse("The band must lie within 100000 to 1e10 Hz");
    }
    problem.objective = texts.objective;
    if (!trimmed(texts.maxTotal).empty()) {
        const std::optional<double> most = fieldNumber(texts.maxTotal);
        // 2.5 differs from its floor and is refused, while 1e3 passes as 1000; the upper bound
        // keeps the cast to int in range.
        if (!most || *most != std::floor(*most) || *most < 1 || *most > 1e9) {
            return refuse("The maximum total " + quoted(texts.maxTotal) +
                          " must be a whole number of capacitors, at least 1");
        }
        problem.maxTotal = static_cast<int>(*most);
    }
    if (!trimmed(texts.timeLimit).empty()) {
        const std::optional<double> seconds = fieldNumber(texts.timeLimit);
        if (!seconds || !(*seconds > 0)) {
            return refuse("The time limit " + quoted(texts.timeLimit) +
                          " must be a number of seconds above 0");
        }
        prepared.timeLimitSeconds = *seconds;
    }
    // A mask path wins over the flat target, whose text is then not even parsed.
    const bool fromMask = !trimmed(texts.maskPath).empty();
    if (!fromMask) {
        const TargetImpedance target = parseTargetImpedance(trimmed(texts.target));
        if (!target.error.empty()) {
            return refuse(target.error);
        }
        problem.target = flatTarget(target.ohms);
    }
    // The files, once the numbers are usable.
    if (auto error = readLibraryFile(texts.libraryPath, prepared.library)) {
        return refuse(*error);
    }
    problem.library = *prepared.library.bank;
    problem.valueCount = prepared.library.valueCount;
    if (fromMask) {
        TargetMaskRead read = readTargetMask(texts.maskPath);
        if (!read.error.empty()) {
            return refuse(read.error);
        }
        problem.target = std::move(read.mask);
        prepared.warning =
            maskCoverageWarning(problem.target, problem.fromHz, problem.toHz, texts.maskPath);
    }
    if (!trimmed(texts.netPath).empty()) {
        NetFileRead read = readNetFile(texts.netPath);
        if (!read.error.empty()) {
            return refuse(read.error);
        }
        const std::string entries =
            checkNetEntries(read.net, static_cast<int>(prepared.library.valueCount));
        if (!entries.empty()) {
            return refuse(entries);
        }
        problem.net = std::move(read.net);
    }
    if (const std::string refused = checkProblem(problem); !refused.empty()) {
        // refused has a first character here, as it is not empty. The unsigned char cast is needed
        // because toupper is undefined for most negative values.
        std::string sentence = refused;
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        return refuse(sentence);
    }
    return prepared;
}

} // namespace bypass
