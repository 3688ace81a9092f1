// The frequency sweep: the bank's impedance point by point over the chosen
// decades, its minima and maxima, and the curve, handed out through outlets.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/sweep/frequency_plan.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bypass {

class WorkerPool;

enum class TurnKind { Min, Max };
const char* turnKindText(TurnKind kind); // "Min" or "Max"

struct TurningPoint {
    double frequencyMHz = 0;
    double magnitudeOhms = 0;
    TurnKind kind = TurnKind::Min;
    double phaseDegrees = 0;
};

// Curve points condensed where they were evaluated, on a worker thread, into
// whatever the outlet needs of them, so that the calling thread does not go
// through them one by one. The points arrive in sweep order, in pieces: the
// points added between two cuts form one piece.
class CurveReduction {
  public:
    virtual ~CurveReduction() = default;
    // Forgets every piece, for the next stretch of points.
    virtual void clear() = 0;
    // The next consecutive points of the curve.
    virtual void add(const double* frequenciesHz, const double* magnitudesOhms, int count) = 0;
    // Ends the current piece.
    virtual void cut() = 0;
};

// Where the sweep's results go, in this order: curveStart once for the first
// point; curvePoint for every point and once more one step past the last;
// turningPoint for each minimum or maximum, in increasing frequency;
// resonanceList once at the end. Every call comes on the thread that called
// sweepImpedance, except those of a CurveReduction.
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
    // An outlet that can take the curve condensed returns a new reduction
    // here; the sweep asks for one per block of points it keeps in flight.
    // The points of a block then go into its reduction on the worker that
    // evaluated them, and reach the outlet as curvePiece calls, in place of
    // curvePoints (the extra point after the last still comes as curvePoint).
    virtual std::unique_ptr<CurveReduction> newCurveReduction() { return nullptr; }
    // The points of piece `piece` of a reduction made by newCurveReduction,
    // in the place in the order where curvePoints would have had them.
    virtual void curvePiece(const CurveReduction& reduction, int piece) {
        (void)reduction;
        (void)piece;
    }
    virtual void turningPoint(const TurningPoint& point) = 0;
    virtual void resonanceList(const std::vector<double>& frequenciesHz) = 0;
    // Called every few milliseconds with how far the sweep has come; false
    // stops the sweep there, before the extra last point and the resonances.
    virtual bool keepGoing(std::int64_t pointsDone, std::int64_t pointsTotal) {
        (void)pointsDone;
        (void)pointsTotal;
        return true;
    }
};

struct SweepOptions {
    // The workers that evaluate the points; without a pool the calling thread
    // evaluates them all. The results are the same bits either way.
    WorkerPool* pool = nullptr;
    // Points per block handed to a worker; 0 chooses from the bank's size and
    // the number of points. Results never depend on it; tests set it to put
    // the block boundaries where they want them.
    int pointsPerBlock = 0;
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
// not every count 0. The outlets are called on the calling thread, in order,
// with exactly what a plain point-by-point sweep on one thread would give
// them. Returns false when keepGoing stopped it. An exception thrown on a
// worker (or by an outlet) stops the sweep and reaches the caller; a range the
// frequency plan refuses throws std::invalid_argument.
bool sweepImpedance(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                    SweepOutlets& outlets, const SweepOptions& options = {});

// The same sweep of a power net: the branches of its effective bank summed by
// the sweep's kernel, then the net's other elements added at every point
// (addNetTerms). The resonance markers are the effective bank's.
bool sweepImpedance(const NetCircuit& circuit, const SweepRange& range, SweepOutlets& outlets,
                    const SweepOptions& options = {});

// How many points the sweep of this range evaluates (without the extra point
// handed out after the last one).
std::int64_t sweepPointCount(const SweepRange& range);

} // namespace bypass
