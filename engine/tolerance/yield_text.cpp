/*
 * Puts the numbers of a finished Monte Carlo into readable lines and into CSV. monteCarloText
 * builds the report from the top down, taking in yieldSentence and leaving off the failure lines
 * when no board failed; writeEnvelopeCsv turns the envelope into rows for a sink. Apart from
 * changes of unit and one subtraction the figures are used as they come, so the report needs a
 * result that was neither refused nor stopped.
 */
#include "engine/tolerance/yield_text.h"

#include "engine/files/csv_pieces.h"
#include "engine/numbers/number_text.h"

namespace bypass {

namespace {

// Takes a fraction, not a percentage: 0.025 becomes 2.5.
std::string percentText(double fraction) {
    return significantNumberText(100 * fraction, 5);
}

std::string megahertzText(double hertz) {
    return significantNumberText(hertz / 1e6, 6);
}

} // namespace

std::string yieldSentence(const MonteCarloResult& result) {
    return "yield: " + std::to_string(result.boardsMeetingTarget) + " of " +
           std::to_string(result.boards) + " boards meet the target (" + percentText(result.yield) +
           " %, 95 % interval " + percentText(result.interval.low) + " to " +
           percentText(result.interval.high) + " %)";
}

std::string monteCarloText(const MonteCarloResult& result, bool seedGiven) {
    std::string text = "Monte Carlo: " + std::to_string(result.boards) + " boards, seed " +
                       std::to_string(result.seed) + (seedGiven ? "" : " (the default)") +
                       ", every capacitor's values drawn " +
                       (result.distribution == ToleranceDistribution::Normal
                            ? "from a normal distribution (sigma = tolerance / 3, within "
                              "+-tolerance)"
                            : "uniformly within +-tolerance") +
                       "\n";
    text += yieldSentence(result) + "\n";
    // Without a failure band there is no frequency to name, and no sensitivity either, since
    // runMonteCarlo looks for that only inside a band.
    if (!result.failureBand) {
        text += "No board exceeds the target\n";
        return text;
    }
    const FailureBand& band = result.failureBand.value();
    // The count at the worst frequency is set against the failing boards, not all boards: with
    // 9780 of 10000 meeting the target it is out of 220. It may be smaller than that, as some
    // boards can fail only at other frequencies.
    const std::int64_t failing = result.boards - result.boardsMeetingTarget;
    text += "Failing boards fail most often from " + megahertzText(band.fromHz) + " to " +
            megahertzText(band.toHz) + " MHz (at " + megahertzText(band.mostOftenHz) + " MHz " +
            std::to_string(band.boardsExceedingThere) + " of the " + std::to_string(failing) +
            " failing boards exceed the target)\n";
    if (result.sensitive) {
        const PartSensitivity& part = result.sensitive.value();
        text += "Most sensitive there, by one-at-a-time sensitivity: entry " +
                std::to_string(part.entry) + ", its " + toleranceParameterName(part.parameter) +
                " (+-" + significantNumberText(100 * part.toleranceFraction, 6) +
                " % moves the highest |Z| there by " +
                significantNumberText(100 * part.relativeChange, 3) + " %)\n";
    }
    return text;
}

void writeEnvelopeCsv(const ToleranceEnvelope& envelope,
                      const std::function<void(std::string_view)>& sink) {
    CsvPieces csv(envelopeCsvHeader, sink);
    for (size_t p = 0; p < envelope.frequencyHz.size(); ++p) {
        // The order must match the columns named in envelopeCsvHeader, and every list needs an
        // entry for each frequency, as they are indexed together.
        const double row[] = {envelope.frequencyHz[p], envelope.nominalOhms[p],
                              envelope.minimumOhms[p], envelope.p5Ohms[p],
                              envelope.medianOhms[p],  envelope.p95Ohms[p],
                              envelope.maximumOhms[p]};
        std::string& text = csv.row();
        for (size_t k = 0; k < std::size(row); ++k) {
            if (k > 0) {
                text += ',';
            }
            text += shortestNumberText(row[k]);
        }
        csv.endRow();
    }
    csv.finish();
}

} // namespace bypass
