// The frequency sweep: the bank's impedance point by point over the chosen
// decades, its minima and maxima, and the curve, handed out through outlets.
#pragma once

#include "run_state.h"

#include <cstdint>
#include <vector>

namespace bypass {

enum class TurnKind { Min, Max };
const char* turnKindText(TurnKind kind); // "Min" or "Max"

struct TurningPoint {
    double frequencyMHz = 0;
    double magnitudeOhms = 0;
    TurnKind kind = TurnKind::Min;
    double phaseDegrees = 0;
};

// Where the sweep's results go, in this order: curveStart once for the first
// point; curvePoint for every point and once more one step past the last;
// turningPoint for each minimum or maximum, in increasing frequency;
// resonanceList once at the end.
class SweepOutlets {
  public:
    virtual ~SweepOutlets() = default;
    virtual void curveStart(double frequencyHz, double magnitudeOhms) = 0;
    virtual void curvePoint(double frequencyHz, double magnitudeOhms) = 0;
    // Consecutive curve points in sweep order, as many curvePoint calls would
    // hand them out; an outlet that can take them in bulk overrides this.
    virtual void curvePoints(const double* frequenciesHz, const double* magnitudesOhms, int count) {
        for (int i = 0; i < count; ++i) {
            curvePoint(frequenciesHz[i], magnitudesOhms[i]);
        }
    }
    virtual void turningPoint(const TurningPoint& point) = 0;
    virtual void resonanceList(const std::vector<double>& frequenciesHz) = 0;
    // Called between blocks of points with how far the sweep has come; false
    // stops the sweep there, before the extra last point and the resonances.
    virtual bool keepGoing(std::int64_t pointsDone, std::int64_t pointsTotal) {
        (void)pointsDone;
        (void)pointsTotal;
        return true;
    }
};

struct SweepRange {
    int startExponent = 6; // sweep from 10^startExponent Hz
    int endExponent = 9;   // to 10^endExponent Hz; must be greater, at most 10
    double stepFraction = 0.0001;
};

struct BankImpedance {
    double magnitudeOhms = 0;
    double phaseDegrees = 0;
};

// Impedance of values 1 .. valueCount in parallel, each count identical series
// R-L-C branches, at angular frequency omega (rad/s).
BankImpedance bankImpedance(double omega, const CapacitorBank& bank, double valueCount);

// Sweeps the range decade by decade, linearly inside each decade, over values
// 1 .. valueCount. The bank must have at least one value, no resistance 0 and
// not every count 0. Blocks of points are evaluated on every core; the
// outlets are called on the calling thread, in order. Returns false when
// keepGoing stopped it.
bool sweepImpedance(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                    SweepOutlets& outlets);

// Whether sweeps use every core (the default) or only the calling thread.
void setSweepOnAllCores(bool allCores);

// How many points the sweep of this range evaluates (without the extra point
// handed out after the last one).
std::int64_t sweepPointCount(const SweepRange& range);

} // namespace bypass
