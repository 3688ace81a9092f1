/*
 * Reads the Monte Carlo's option values, checks that a net has tolerances to draw from, and runs
 * the study on a completed run. The readers and the net check return an empty text for success and
 * a message otherwise. The study gathers its messages in a list instead, because a lost envelope
 * file does not void the computed result. Its control path is locate the turning points, build the
 * frequency grid, apply the net, run the boards, then format and write.
 */
#include "app/batch_tolerance.h"

#include "engine/files/output_file.h"
#include "engine/numbers/number_text.h"
#include "engine/results/impedance_export.h"
#include "engine/sweep/sweep_frequency.h"
#include "engine/tolerance/board_sample.h"
#include "engine/tolerance/yield_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace bypass {

// The caller's boards is assigned after the last check, so a refusal leaves it alone. Being a
// whole number is tested before the range: 0.5 is told that it must be whole, 0 that it must be
// from 1. The range test also keeps the cast to an integer within bounds.
std::string readBoardCount(std::string_view text, std::int64_t& boards) {
    const PlainNumber number = parsePlainNumber(text);
    const std::string quoted = "\"" + std::string(text) + "\"";
    const std::string range = "1 to " + std::to_string(maximumMonteCarloBoards);
    if (number.status == PlainNumberStatus::Missing) {
        return "--monte-carlo: The number of boards is missing";
    }
    if (number.status != PlainNumberStatus::Number) {
        return "--monte-carlo: The number of boards " + quoted + " is not a number";
    }
    const double value = number.value;
    if (value != std::floor(value)) {
        return "--monte-carlo: The number of boards must be a whole number, not " +
               shortestNumberText(value);
    }
    if (value < 1 || value > static_cast<double>(maximumMonteCarloBoards)) {
        return "--monte-carlo: The number of boards must be from " + range + ", not " +
               shortestNumberText(value);
    }
    boards = static_cast<std::int64_t>(value);
    return {};
}

// The seed is read as an integer and not through a double, which cannot hold each whole number
// above 2^53 and would merge neighbouring seeds.
std::string readSeed(std::string_view text, std::uint64_t& seed) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    std::string_view digits = text;
    while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) {
        digits.remove_suffix(1);
    }
    // from_chars stops quietly at the first character it cannot use, so "12x" would yield 12.
    // Testing for digits first refuses that, as well as signs, exponents and blank text, and
    // leaves overflow as the failure for the next test.
    bool onlyDigits = !digits.empty();
    for (char c : digits) {
        onlyDigits = onlyDigits && std::isdigit(static_cast<unsigned char>(c)) != 0;
    }
    if (!onlyDigits) {
        return "--seed: The seed " + quoted + " is not a whole number (0 to 18446744073709551615)";
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return "--seed: The seed " + quoted + " is beyond 18446744073709551615";
    }
    return {};
}

std::string checkToleranceNet(const ToleranceRequest& request, const PowerNet& net) {
    if (!request.wanted()) {
        return {};
    }
    if (!netHasTolerances(net)) {
        return "--monte-carlo needs tolerances: the net file \"" + printableName(net.fileName) +
               "\" has no [tolerance] table and no part with a tolerance";
    }
    return toleranceError(net);
}

ToleranceStudy runToleranceStudy(const ToleranceRequest& request, const CapacitorBank& bank,
                                 double valueCount, const PowerNet& net, const SweepRange& range,
                                 const std::vector<TurningPoint>& turns, double targetOhms,
                                 int pointsPerDecade, WorkerPool* pool) {
    ToleranceStudy study;
    const LocatedTurningPoints located = locateTurningPoints(range, turns);
    if (!located.error.empty()) {
        study.errors.push_back("The Monte Carlo could not be run: " + located.error);
        return study;
    }
    MonteCarloSettings settings;
    settings.boards = request.boards;
    settings.seed = request.seed;
    settings.targetOhms = targetOhms;
    // The located turning points join the regular grid, so a narrow peak between two grid points
    // is judged too.
    settings.frequencies = exportFrequencies(range, pointsPerDecade, located.frequencies);
    settings.keepEnvelope = !request.envelopeFile.empty();
    const NetCircuit circuit = applyNet(net, bank, valueCount);
    MonteCarloResult result = runMonteCarlo(bank, circuit, net, settings, pool);
    if (!result.error.empty()) {
        study.errors.push_back("The Monte Carlo could not be run: " + result.error);
        return study;
    }
    study.printed = monteCarloText(result, request.seedGiven);
    // From here on a file failure adds a message but the study still carries its printed lines and
    // its result.
    if (result.envelope) {
        OutputFile file("envelope file");
        if (std::optional<FileProblem> refused = file.create(request.envelopeFile)) {
            study.errors.push_back(refused->message());
        } else {
            writeEnvelopeCsv(*result.envelope, [&](std::string_view piece) { file.write(piece); });
            if (std::optional<FileProblem> failed = file.commit()) {
                study.errors.push_back(failed->message());
            }
        }
    }
    // Moved last, since the text and the envelope above are read from result.
    study.result = std::move(result);
    return study;
}

} // namespace bypass
