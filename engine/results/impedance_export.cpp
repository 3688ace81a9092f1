/*
 * Computes the impedance at a merged list of grid and turning-point frequencies and writes the
 * points as CSV. impedanceCurve checks its inputs, locates the turning points, merges them through
 * exportFrequencies and evaluates all frequencies in one call. The frequencies, angular
 * frequencies and impedances share one index, so their order must stay the same from the merge to
 * the finished points. The CSV functions take those points as they are; one streams to a sink and
 * the other collects that stream in a string.
 */
#include "engine/results/impedance_export.h"

#include "engine/files/csv_pieces.h"
#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

// A merge of two sorted sequences with one cursor, turn, into the turning points, which must
// therefore be in increasing order. pointsPerDecade must be at least 1, as it is a divisor below;
// impedanceCurve checks this before calling.
std::vector<SweepFrequency> exportFrequencies(const SweepRange& range, int pointsPerDecade,
                                              const std::vector<SweepFrequency>& turningPoints) {
    const double startHz = exactPowerOfTen(range.startExponent);
    const int decades = range.endExponent - range.startExponent;
    // The extra point closes the range: from 10^3 to 10^9 at 200 per decade gives 6 * 200 + 1 =
    // 1201 points, the last exactly at 10^9.
    const int gridPoints = decades * pointsPerDecade + 1;
    std::vector<SweepFrequency> frequencies;
    frequencies.reserve(static_cast<size_t>(gridPoints) + turningPoints.size());
    size_t turn = 0;
    for (int j = 0; j < gridPoints; ++j) {
        const int decade = j / pointsPerDecade;
        // pow is kept for points between decades, since its rounding could spoil a whole power. At
        // 200 per decade, j = 400 gives exactly 100, while j = 300 gives 10^1.5, about 31.62.
        const double multiplier =
            j % pointsPerDecade == 0
                ? exactPowerOfTen(decade)
                : std::pow(10.0, static_cast<double>(j) / static_cast<double>(pointsPerDecade));
        const SweepFrequency grid{startHz, multiplier};
        while (turn < turningPoints.size() && turningPoints[turn].hertz() < grid.hertz()) {
            frequencies.push_back(turningPoints[turn++]);
        }
        // On an equal frequency the turning point is taken and the grid point left out, so the
        // frequency is not listed twice.
        if (turn < turningPoints.size() && turningPoints[turn].hertz() == grid.hertz()) {
            frequencies.push_back(turningPoints[turn++]);
        } else {
            frequencies.push_back(grid);
        }
    }
    // Turning points beyond the last grid point cannot occur in a sweep of this
    // range, but none is dropped if they do.
    while (turn < turningPoints.size()) {
        frequencies.push_back(turningPoints[turn++]);
    }
    return frequencies;
}

ImpedanceCurve impedanceCurve(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                              const std::vector<TurningPoint>& turns, int pointsPerDecade,
                              const NetCircuit* net) {
    ImpedanceCurve curve;
    if (pointsPerDecade < 1 || pointsPerDecade > maximumPointsPerDecade) {
        curve.error = "The number of points per decade must be from 1 to " +
                      std::to_string(maximumPointsPerDecade);
        return curve;
    }
    // This check applies with a power net too, although the bank itself is then not evaluated.
    if (lastBankSlot(valueCount) < 1) {
        curve.error = "The bank has no capacitor values";
        return curve;
    }
    LocatedTurningPoints located = locateTurningPoints(range, turns);
    if (!located.error.empty()) {
        curve.error = located.error;
        return curve;
    }
    const std::vector<SweepFrequency> frequencies =
        exportFrequencies(range, pointsPerDecade, located.frequencies);
    std::vector<double> omegas;
    omegas.reserve(frequencies.size());
    for (const SweepFrequency& f : frequencies) {
        omegas.push_back(f.omega());
    }
    const std::vector<ComplexImpedance> impedances =
        (net != nullptr ? BankImpedanceEvaluator(*net) : BankImpedanceEvaluator(bank, valueCount))
            .at(omegas);

    curve.points.reserve(frequencies.size());
    // Walks located.frequencies and turns together, so entry i of one must belong to entry i of
    // the other. The exact comparison below works because the merge copied the located frequencies
    // unchanged, and hertz() gives the same value for both copies.
    size_t turn = 0;
    for (size_t p = 0; p < frequencies.size(); ++p) {
        ImpedancePoint point{frequencies[p].hertz(), impedances[p], std::nullopt};
        // Several turning points never share a sweep point, but a turning point
        // and a grid frequency may: the merged list holds it once.
        while (turn < located.frequencies.size() &&
               located.frequencies[turn].hertz() == point.frequencyHz) {
            point.turningPoint = turns[turn].kind;
            ++turn;
        }
        curve.points.push_back(point);
    }
    return curve;
}

void writeImpedanceCsv(const std::vector<ImpedancePoint>& points,
                       const std::function<void(std::string_view)>& sink) {
    CsvPieces csv(impedanceCsvHeader, sink);
    for (const ImpedancePoint& point : points) {
        const ComplexImpedance& z = point.impedance;
        std::string& row = csv.row();
        // Each of these four values is followed by a comma; the phase is added after the loop so
        // that the row does not end with one.
        for (double value : {point.frequencyHz, z.realOhms, z.imaginaryOhms, z.magnitudeOhms}) {
            row += significantNumberText(value, 15);
            row += ',';
        }
        row += significantNumberText(z.phaseDegrees, 15);
        csv.endRow();
    }
    csv.finish();
}

std::string impedanceCsv(const std::vector<ImpedancePoint>& points) {
    std::string text;
    writeImpedanceCsv(points, [&text](std::string_view piece) { text += piece; });
    return text;
}

} // namespace bypass
