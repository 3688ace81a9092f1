/*
 * Checks the impedance of a capacitor bank and the sweep over it in two ways: bit for bit against
 * a second, plain implementation, and against fixed numbers for small banks. plainSweep calls
 * plainImpedance at each point and writes straight into a RecordedSweep, while sweepImpedance
 * fills another one through the SweepOutlets interface, so the two recordings can be compared
 * field by field. Bank slots count from 1 throughout. The exact comparisons hold only while both
 * sides round alike, which makes the order of the arithmetic in the plain functions part of the
 * test.
 */
#include "internal_bank.h"
#include "resonance.h"
#include "sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace bypass {
namespace {

// Keeps counts and the latest values instead of the whole curve, which runs to 450,004 points in
// the widest sweep here. The two call counters let a test see that a curve start or a resonance
// list came exactly once.
struct RecordedSweep : SweepOutlets {
    int curveStarts = 0;
    double startFrequency = 0, startMagnitude = 0;
    std::int64_t curvePoints = 0;
    double lastFrequency = 0, lastMagnitude = 0, previousFrequency = 0;
    std::vector<TurningPoint> turns;
    std::vector<double> resonances;
    int resonanceLists = 0;

    void curveStart(double f, double z) override {
        ++curveStarts;
        startFrequency = f;
        startMagnitude = z;
    }
    void curvePoint(double f, double z) override {
        ++curvePoints;
        // Must run before lastFrequency is overwritten; otherwise both fields would hold the same
        // point and the width of the closing step could not be measured.
        previousFrequency = lastFrequency;
        lastFrequency = f;
        lastMagnitude = z;
    }
    void turningPoint(const TurningPoint& point) override { turns.push_back(point); }
    void resonanceList(const std::vector<double>& frequencies) override {
        ++resonanceLists;
        resonances = frequencies;
    }
};

std::unique_ptr<CapacitorBank> internalBank(double n, double m, double r) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, n, m, r);
    return bank;
}

// One branch after another, written out as plainly as the formulas read.
BankImpedance plainImpedance(double w, const CapacitorBank& bank, int n) {
    double g = 0, b = 0;
    for (int i = 1; i <= n; ++i) {
        double c = bank.capacitance[i], l = bank.inductance[i], r = bank.resistance[i],
               count = bank.count[i];
        // x falls through zero at the branch's own resonance. There s is just c²r²w², so g becomes
        // count / r and b becomes 0: one capacitor of 0.02 ohm gives g = 50 and a magnitude of
        // 0.02 ohm.
        double x = 1 - c * (l * (w * w));
        double s = x * x + (c * c) * ((r * r) * (w * w));
        // The brackets fix the rounding. Regrouping them is the same algebra but can change the
        // last bit, and the tests compare with ==. The division by r needs a resistance other than
        // zero; a negative one works and makes g negative.
        g = g + count * ((c * c) * ((r * r) * (w * w))) / (r * s);
        b = b + count * (x * (c * w)) / s;
    }
    // Below resonance b is positive and, with a positive g, the phase is negative (capacitive);
    // above it the signs turn round. atan keeps the result between -90 and 90 degrees.
    return {std::pow(b * b + g * g, -0.5), std::atan(-b / g) * 180 / pi};
}

TEST(BankImpedance, MatchesThePlainFormulasBitForBit) {
    auto bank = internalBank(7, 3, 0.02);
    // A fractional count goes in as a plain weight on the branch, so half a capacitor adds half
    // the admittance.
    bank->count[4] = 0.5;
    for (double f : {1e5, 3.3e6, 5.0329212e6, 1e8, 7.77e9, 1e10}) {
        const double w = f * (2 * pi);
        BankImpedance expected = plainImpedance(w, *bank, 7);
        BankImpedance got = bankImpedance(w, *bank, 7);
        // EXPECT_EQ on doubles allows no difference at all, unlike EXPECT_DOUBLE_EQ, which accepts
        // a few units in the last place.
        EXPECT_EQ(got.magnitudeOhms, expected.magnitudeOhms) << f;
        EXPECT_EQ(got.phaseDegrees, expected.phaseDegrees) << f;
    }
}

// The sweep written out step by step as its description reads: phase at every
// point, one point at a time, direction and previous values as text and numbers.
RecordedSweep plainSweep(const CapacitorBank& bank, int n, const SweepRange& range) {
    RecordedSweep out;
    const double start = std::pow(10.0, range.startExponent);
    // Starting as falling means a curve that falls from its first point reports no turn, while one
    // that rises at its second point reports a minimum at the first.
    char previousDirection = '-';
    double previousMagnitude = 10000000, previousMultiplier = 0, previousPhase = 0;
    bool firstPoint = true;
    double m = 0, z = 0;
    const int decades = range.endExponent - range.startExponent;
    for (int k = 0; k < decades; ++k) {
        // Each decade starts afresh from a power of ten, so rounding gathered in one decade does
        // not carry into the next. The end is included, but whether the accumulated m still passes
        // <= there depends on rounding, so a decade of step 0.0001 has 90,000 or 90,001 points.
        for (m = std::pow(10.0, k); m <= std::pow(10.0, k + 1);
             m += std::pow(10.0, k) * range.stepFraction) {
            BankImpedance at = plainImpedance(start * (m * (2 * pi)), bank, n);
            z = at.magnitudeOhms;
            const double f = start * m;
            if (firstPoint) {
                out.curveStart(f, z);
            }
            // An equal magnitude counts as falling. The firstPoint test keeps the first value from
            // being compared with the 10,000,000 that previousMagnitude starts from.
            char direction = z > previousMagnitude && !firstPoint ? '+' : '-';
            firstPoint = false;
            if (direction != previousDirection) {
                // The turn belongs to the previous point, since a change of direction shows only
                // one step later: magnitudes 5, 3, 4 report a minimum of 3 when the 4 arrives.
                // This must come before the previous values are updated.
                out.turningPoint({start * previousMultiplier / 1e6, previousMagnitude,
                                  direction == '+' ? TurnKind::Min : TurnKind::Max, previousPhase});
            }
            previousDirection = direction;
            previousMultiplier = m;
            previousMagnitude = z;
            previousPhase = at.phaseDegrees;
            out.curvePoint(f, z);
        }
    }
    // The closing point repeats the last magnitude one step of the last decade further on. From
    // 10^6 to 10^9 with step 0.0001 that step is 1e6 * 100 * 0.0001 = 10 kHz.
    out.curvePoint(start * (previousMultiplier + std::pow(10.0, decades - 1) * range.stepFraction),
                   previousMagnitude);
    return out;
}

TEST(Sweep, MatchesThePlainStepByStepSweepBitForBit) {
    struct Case {
        double n, m, r;
        SweepRange range;
    };
    // The cases vary the number of values, the range and the step, and the last one has a negative
    // resistance. Each has at least two values, so slot 2 with its count of 0.25 takes part in all
    // of them.
    for (const Case& c : {Case{2, 1, 0.01, {6, 9, 0.0001}}, Case{7, 2, 0.003, {5, 7, 0.001}},
                          Case{13, 1, -0.5, {8, 10, 0.001}}}) {
        auto bank = internalBank(c.n, c.m, c.r);
        bank->count[2] = 0.25;
        RecordedSweep expected = plainSweep(*bank, static_cast<int>(c.n), c.range);
        RecordedSweep got;
        sweepImpedance(*bank, c.n, c.range, got);
        EXPECT_EQ(got.startMagnitude, expected.startMagnitude);
        EXPECT_EQ(got.curvePoints, expected.curvePoints);
        EXPECT_EQ(got.lastFrequency, expected.lastFrequency);
        EXPECT_EQ(got.lastMagnitude, expected.lastMagnitude);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // size of one.
        ASSERT_EQ(got.turns.size(), expected.turns.size()) << c.n;
        for (size_t i = 0; i < got.turns.size(); ++i) {
            EXPECT_EQ(got.turns[i].frequencyMHz, expected.turns[i].frequencyMHz) << i;
            EXPECT_EQ(got.turns[i].magnitudeOhms, expected.turns[i].magnitudeOhms) << i;
            EXPECT_EQ(got.turns[i].kind, expected.turns[i].kind) << i;
            EXPECT_EQ(got.turns[i].phaseDegrees, expected.turns[i].phaseDegrees) << i;
        }
    }
}

TEST(Sweep, PointCountsFollowTheAccumulatedSteps) {
    // Three decades of 90,001, 90,000 and 90,001 points. The uneven middle one comes from adding
    // up the steps, so a count worked out by division would not match.
    EXPECT_EQ(sweepPointCount({6, 9, 0.0001}), 270002);
    EXPECT_EQ(sweepPointCount({5, 10, 0.0001}), 90001 + 90000 + 90001 + 90000 + 90001);
    EXPECT_EQ(sweepPointCount({6, 7, 0.0001}), 90001);
    EXPECT_EQ(sweepPointCount({7, 8, 0.0001}), 90001); // one decade always starts at k = 0
}

TEST(Sweep, TwoValuesFromOneMegahertzToOneGigahertz) {
    auto bank = internalBank(2, 1, 0.01);
    RecordedSweep sweep;
    sweepImpedance(*bank, 2, {6, 9, 0.0001}, sweep);

    EXPECT_EQ(sweep.curveStarts, 1);
    EXPECT_EQ(sweep.startFrequency, 1e6);
    // The added 1 is the closing point, which sweepPointCount leaves out.
    EXPECT_EQ(sweep.curvePoints, 270002 + 1);
    ASSERT_EQ(sweep.turns.size(), 3u);
    const TurnKind kinds[] = {TurnKind::Min, TurnKind::Max, TurnKind::Min};
    const double frequencies[] = {5.0329, 50.329, 503.29};
    const double magnitudes[] = {0.0100, 490.05, 0.0100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sweep.turns[i].kind, kinds[i]);
        // The tolerance is relative, 0.02 percent: about 0.001 MHz at the first turn and 0.1 MHz
        // at the last, as the grid step also grows with each decade.
        EXPECT_NEAR(sweep.turns[i].frequencyMHz, frequencies[i], frequencies[i] * 2e-4);
        EXPECT_NEAR(sweep.turns[i].magnitudeOhms, magnitudes[i], magnitudes[i] * 1e-3);
    }
    EXPECT_NEAR(sweep.turns[1].phaseDegrees, 0.0771, 0.00005);

    // One more curve point, one step of the last decade past the last point.
    EXPECT_DOUBLE_EQ(sweep.lastFrequency - sweep.previousFrequency, 1e6 * (100 * 0.0001));

    EXPECT_EQ(sweep.resonanceLists, 1);
    ASSERT_EQ(sweep.resonances.size(), 2u);
    EXPECT_EQ(sweep.resonances[0], bank->resonantFrequency[1]);
}

// The sweep begins at 10 MHz, above the first minimum near 5.03 MHz, where the impedance is
// already rising. A phase close to +90 degrees shows the bank is inductive there.
TEST(Sweep, RisingStartIsAMinimumAtTheStartFrequency) {
    auto bank = internalBank(2, 1, 0.01);
    RecordedSweep sweep;
    sweepImpedance(*bank, 2, {7, 9, 0.0001}, sweep);
    ASSERT_FALSE(sweep.turns.empty());
    EXPECT_EQ(sweep.turns[0].kind, TurnKind::Min);
    EXPECT_EQ(sweep.turns[0].frequencyMHz, 10);
    EXPECT_NEAR(sweep.turns[0].magnitudeOhms, 0.4835, 0.00005);
    EXPECT_NEAR(sweep.turns[0].phaseDegrees, 88.74, 0.005);
}

TEST(Sweep, ThreeValuesOverFiveDecadesAlternate) {
    auto bank = internalBank(3, 2, 0.05);
    RecordedSweep sweep;
    sweepImpedance(*bank, 3, {5, 10, 0.0001}, sweep);
    ASSERT_EQ(sweep.turns.size(), 5u);
    // Three values give three minima with two maxima between them, so the minima sit at the even
    // indexes 0, 2 and 4.
    const double minima[] = {5.026, 50.329, 503.99};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sweep.turns[i].kind, i % 2 == 0 ? TurnKind::Min : TurnKind::Max) << i;
        if (i % 2 == 0) {
            EXPECT_NEAR(sweep.turns[i].frequencyMHz, minima[i / 2], 0.0005) << i;
            EXPECT_NEAR(sweep.turns[i].magnitudeOhms, 0.025, 0.0005) << i;
        }
    }
}

TEST(Sweep, FallingStartReportsNothingEvenAboveTenMegohms) {
    // Tiny capacitors at 100 kHz: the first magnitude is far above 10 Mohm and
    // falls from there on.
    auto bank = std::make_unique<CapacitorBank>();
    // Two such capacitors come to roughly 8e11 ohm at 100 kHz, and they resonate near 5e12 Hz, far
    // above the sweep's end at 1 MHz, so the curve falls all the way.
    for (int i = 1; i <= 2; ++i) {
        bank->capacitance[i] = 1e-18;
        bank->inductance[i] = 1e-9;
        bank->resistance[i] = 0.01;
        bank->count[i] = 1;
        bank->resonantFrequency[i] = resonantFrequencyOf(1e-18, 1e-9);
    }
    RecordedSweep sweep;
    sweepImpedance(*bank, 2, {5, 6, 0.001}, sweep);
    // Without a start above 10 megohms the case would not exercise the first point's comparison
    // with that starting value.
    EXPECT_GT(sweep.startMagnitude, 1e7);
    EXPECT_TRUE(sweep.turns.empty());
}

TEST(Sweep, ResonanceListHoldsValuesWithAtLeastOneCapacitor) {
    auto bank = internalBank(4, 1, 0.01);
    // Counts of 0 and 0.5 both fall short of one whole capacitor, so slots 2 and 3 drop out and
    // slots 1 and 4 remain, in slot order.
    bank->count[2] = 0;
    bank->count[3] = 0.5;
    RecordedSweep sweep;
    sweepImpedance(*bank, 4, {8, 9, 0.0001}, sweep);
    ASSERT_EQ(sweep.resonances.size(), 2u);
    EXPECT_EQ(sweep.resonances[0], bank->resonantFrequency[1]);
    EXPECT_EQ(sweep.resonances[1], bank->resonantFrequency[4]);
}

} // namespace
} // namespace bypass
