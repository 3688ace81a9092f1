/*
 * Turns a place on the graph into text about the curves there. A point in twips becomes a
 * frequency, the frequency is evaluated against each drawn curve that covers it, and the result is
 * joined into one line or several. Keyboard stepping enters halfway, moving a frequency directly
 * without going through twips. Nothing is kept between calls: each readout is computed afresh from
 * the curves passed in.
 */
#include "graph/graph_readout.h"

#include "engine/numbers/number_text.h"
#include "engine/sweep/sweep_frequency.h"

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// Shared by impedances and frequencies. The 0.99995 in readoutFrequencyText matches rounding to
// four digits, so change the two together.
constexpr int readoutDigits = 4;

std::string ohmsText(double ohms) {
    return significantNumberText(ohms, readoutDigits) + " ohm";
}

// Distance on the graph's frequency axis, in decades.
double decadesBetween(double aHz, double bHz) {
    // The ratio makes this a distance in decades: 1 MHz and 10 MHz are 1 apart. Both frequencies
    // must be above zero.
    return std::abs(std::log10(aHz / bHz));
}

std::optional<TurningPoint> nearestTurningPoint(const std::vector<TurningPoint>& turns,
                                                double frequencyHz) {
    std::optional<TurningPoint> nearest;
    double nearestDistance = 0;
    for (const TurningPoint& turn : turns) {
        const double distance = decadesBetween(turn.frequencyMHz * 1e6, frequencyHz);
        if (!nearest || distance < nearestDistance) {
            nearest = turn;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace

std::optional<double> frequencyAtTwips(const GraphFrame& frame, double xTwips, double yTwips) {
    // The plot's edges count as inside. The height matters only for this test, not for the
    // frequency.
    const bool inside = xTwips >= frame.plotLeft && xTwips <= frame.plotRight &&
                        yTwips >= frame.plotTop && yTwips <= frame.plotBottom;
    if (!inside) {
        return std::nullopt; // also for NaN
    }
    // With the default frame a decade is 1600 twips wide, so x = 2600 gives 5 + 1600/1600 = 6, or
    // 1 MHz.
    const double exponent =
        frame.firstFrequencyExponent + (xTwips - frame.plotLeft) / frame.twipsPerFrequencyDecade;
    return std::pow(10.0, exponent);
}

GraphReadout readGraphAt(const std::vector<DrawnCurve>& curves, double frequencyHz) {
    GraphReadout readout;
    readout.frequencyHz = frequencyHz;
    for (const DrawnCurve& curve : curves) {
        const bool covered = frequencyHz >= exactPowerOfTen(curve.run.range.startExponent) &&
                             frequencyHz <= exactPowerOfTen(curve.run.range.endExponent);
        // A curve is left out if its sweep misses the frequency, both ends included, or if its
        // bank has no slot to evaluate.
        if (!covered || lastBankSlot(curve.run.valueCount) < 1) {
            continue;
        }
        CurveReadout entry;
        entry.label = curveLabel(curve);
        // A curve that carries a net is evaluated from it; otherwise the run's bank values are
        // used.
        const BankImpedanceEvaluator evaluator =
            curve.net ? BankImpedanceEvaluator(*curve.net)
                      : BankImpedanceEvaluator(curve.run.bank, curve.run.valueCount);
        // The evaluator takes angular frequency, hence the factor 2 pi.
        entry.impedance = evaluator.at(frequencyHz * (2 * pi));
        entry.nearestTurningPoint = nearestTurningPoint(curve.run.turningPoints, frequencyHz);
        readout.curves.push_back(entry);
    }
    return readout;
}

std::string readoutFrequencyText(double hertz) {
    struct Unit {
        double hertz;
        const char* name;
    };
    // Largest first, because the first match wins. The kHz entry takes whatever is left, so 50 Hz
    // reads as 0.05 kHz.
    static constexpr Unit units[] = {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}};
    for (const Unit& unit : units) {
        // A value that rounds up to 1000 of a unit is written in the next one:
        // 1 MHz, not 1000 kHz.
        if (hertz >= unit.hertz * 0.99995 || unit.hertz == 1e3) {
            // 999,960 Hz passes the MHz threshold of 999,950 and rounds to 1 MHz, whereas 999,940
            // Hz stays at 999.9 kHz.
            return significantNumberText(hertz / unit.hertz, readoutDigits) + " " + unit.name;
        }
    }
    return {};
}

namespace {

// The frequency, then each curve, with `separator` between them.
std::string joinedReadout(const GraphReadout& readout, const std::string& separator) {
    std::string text = "f = " + readoutFrequencyText(readout.frequencyHz);
    for (const CurveReadout& curve : readout.curves) {
        text += separator + curve.label + ": |Z| = " + ohmsText(curve.impedance.magnitudeOhms);
        // A curve without turning points ends after its impedance.
        if (const auto& turn = curve.nearestTurningPoint) {
            text += ", nearest " + std::string(turnKindText(turn->kind)) + " at " +
                    readoutFrequencyText(turn->frequencyMHz * 1e6) + " (" +
                    ohmsText(turn->magnitudeOhms) + ")";
        }
    }
    return text;
}

} // namespace

std::string readoutLine(const GraphReadout& readout) {
    return joinedReadout(readout, " | ");
}

std::string readoutText(const GraphReadout& readout) {
    return joinedReadout(readout, "\n");
}

double steppedReadoutFrequency(double hertz, int steps, double lowestHz, double highestHz) {
    return steppedReadoutFrequency(hertz, steps, lowestHz, highestHz, readoutStepDecades);
}

double steppedReadoutFrequency(double hertz, int steps, double lowestHz, double highestHz,
                               double stepDecades) {
    // Steps multiply rather than add, so each covers the same width on the logarithmic axis: 100
    // steps of 0.01 make a factor of 10, and negative steps go down. The clamp needs lowestHz no
    // greater than highestHz.
    const double moved = hertz * std::pow(10.0, steps * stepDecades);
    return std::clamp(moved, lowestHz, highestHz);
}

std::string readoutLineAtTwips(const GraphFrame& frame, const std::vector<DrawnCurve>& curves,
                               double xTwips, double yTwips) {
    const std::optional<double> frequency = frequencyAtTwips(frame, xTwips, yTwips);
    return frequency ? readoutLine(readGraphAt(curves, *frequency)) : std::string();
}

} // namespace bypass
