/*
 * Tests the impedance sweep, the frequency plan beneath it and the worker pool that can share its
 * work. A deliberately simple sweep, plainSweep over plainImpedance, serves as the reference, and
 * the real sweep must match it bit for bit. Recording outlets collect the calls of both, so that
 * values, order and positions can be compared for several pools, block sizes and ways of taking
 * the curve. Further tests check known turning points, stopping early, exceptions and the pool's
 * rule of one batch at a time.
 */
#include "engine/bank/internal_bank.h"
#include "engine/bank/resonance.h"
#include "engine/sweep/frequency_plan.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

namespace bypass {
namespace {

// Keeps the turning points and resonances but just the ends of the curve, which is enough for
// tests that look at counts and limits. FullRecording below keeps each point.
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
        // Must run before lastFrequency is overwritten; the pair then gives the width of the final
        // step.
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
        // x is 1 - w^2 L C and s is x^2 + (w R C)^2, so a branch adds w^2 C^2 R / s to the
        // conductance g and w C x / s to the susceptance b. At resonance x is 0 and g becomes
        // count / R. The grouping of the products decides the rounding, so regrouping them can
        // break the bitwise tests. A resistance of zero would give 0 / 0.
        double x = 1 - c * (l * (w * w));
        double s = x * x + (c * c) * ((r * r) * (w * w));
        g = g + count * ((c * c) * ((r * r) * (w * w))) / (r * s);
        b = b + count * (x * (c * w)) / s;
    }
    // The magnitude is one over the length of the admittance. The arctangent of a ratio stays
    // within -90 to 90 degrees, so a bank with negative conductance gets an angle half a turn from
    // the true one.
    return {std::pow(b * b + g * g, -0.5), std::atan(-b / g) * 180 / pi};
}

TEST(BankImpedance, MatchesThePlainFormulasBitForBit) {
    auto bank = internalBank(7, 3, 0.02);
    bank->count[4] = 0.5;
    for (double f : {1e5, 3.3e6, 5.0329212e6, 1e8, 7.77e9, 1e10}) {
        const double w = f * (2 * pi);
        BankImpedance expected = plainImpedance(w, *bank, 7);
        BankImpedance got = bankImpedance(w, *bank, 7);
        EXPECT_EQ(got.magnitudeOhms, expected.magnitudeOhms) << f;
        EXPECT_EQ(got.phaseDegrees, expected.phaseDegrees) << f;
    }
}

// The sweep written out step by step as its description reads: phase at every
// point, one point at a time, direction and previous values as text and numbers.
void plainSweep(const CapacitorBank& bank, int n, const SweepRange& range, SweepOutlets& out) {
    const double start = std::pow(10.0, range.startExponent);
    // The sweep starts out as if falling, and the first point counts as falling whatever its
    // magnitude. A curve that rises from its second point on therefore reports a minimum at the
    // start, while one that falls reports nothing.
    char previousDirection = '-';
    double previousMagnitude = 10000000, previousMultiplier = 0, previousPhase = 0;
    bool firstPoint = true;
    double m = 0, z = 0;
    const int decades = range.endExponent - range.startExponent;
    for (int k = 0; k < decades; ++k) {
        // The multiplier is a running sum, so rounding decides whether a decade still reaches its
        // upper end. When it does, the seam appears twice: once as the end of one decade and once
        // as the start of the next, which begins afresh from the power of ten.
        for (m = std::pow(10.0, k); m <= std::pow(10.0, k + 1);
             m += std::pow(10.0, k) * range.stepFraction) {
            // The multiplier is joined with 2 pi before the start frequency is applied. Computing
            // 2 pi times f instead could round differently and change the last bits of the
            // impedance.
            BankImpedance at = plainImpedance(start * (m * (2 * pi)), bank, n);
            z = at.magnitudeOhms;
            const double f = start * m;
            if (firstPoint) {
                out.curveStart(f, z);
            }
            // The comparison is strict, so an equal magnitude counts as falling. A flat stretch
            // after a rise ends that rise with a maximum; after a fall it changes nothing.
            char direction = z > previousMagnitude && !firstPoint ? '+' : '-';
            firstPoint = false;
            if (direction != previousDirection) {
                // A turn is noticed one point late, so it is reported with the previous point's
                // values and ahead of the current curve point. With magnitudes 5, 4, 6 the minimum
                // of 4 is handed out when 6 is reached, after two curve points.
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
    // A closing point repeats the last magnitude one step further on. From 10^6 to 10^9 Hz with a
    // step of 0.0001, the last decade's multiplier grows by 0.01, so this point lies 10 kHz past
    // the last one.
    out.curvePoint(start * (previousMultiplier + std::pow(10.0, decades - 1) * range.stepFraction),
                   previousMagnitude);
    std::vector<double> resonances;
    for (int i = 1; i <= n; ++i) {
        if (bank.count[i] >= 1) {
            resonances.push_back(bank.resonantFrequency[i]);
        }
    }
    out.resonanceList(resonances);
}

RecordedSweep plainSweep(const CapacitorBank& bank, int n, const SweepRange& range) {
    RecordedSweep out;
    plainSweep(bank, n, range, out);
    return out;
}

TEST(Sweep, MatchesThePlainStepByStepSweepBitForBit) {
    struct Case {
        double n, m, r;
        SweepRange range;
    };
    for (const Case& c : {Case{2, 1, 0.01, {6, 9, 0.0001}}, Case{7, 2, 0.003, {5, 7, 0.001}},
                          Case{13, 1, -0.5, {8, 10, 0.001}}}) {
        auto bank = internalBank(c.n, c.m, c.r);
        // A fractional count enters the impedance with its weight but is below the limit of one
        // for the resonance list.
        bank->count[2] = 0.25;
        RecordedSweep expected = plainSweep(*bank, static_cast<int>(c.n), c.range);
        RecordedSweep got;
        sweepImpedance(*bank, c.n, c.range, got);
        EXPECT_EQ(got.startMagnitude, expected.startMagnitude);
        EXPECT_EQ(got.curvePoints, expected.curvePoints);
        EXPECT_EQ(got.lastFrequency, expected.lastFrequency);
        EXPECT_EQ(got.lastMagnitude, expected.lastMagnitude);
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
    // A decade spans 9 / 0.0001 = 90000 steps, hence 90001 points if the sum still reaches the
    // upper end and 90000 if rounding carries it past. Here the three decades give 90001, 90000
    // and 90001.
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
    // The extra one is the closing point after the last step, which sweepPointCount leaves out.
    EXPECT_EQ(sweep.curvePoints, 270002 + 1);
    ASSERT_EQ(sweep.turns.size(), 3u);
    const TurnKind kinds[] = {TurnKind::Min, TurnKind::Max, TurnKind::Min};
    const double frequencies[] = {5.0329, 50.329, 503.29};
    const double magnitudes[] = {0.0100, 490.05, 0.0100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sweep.turns[i].kind, kinds[i]);
        // The tolerance of 2e-4 is about ten steps at 5.0329 MHz, since one step there is 0.0001
        // MHz.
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

TEST(Sweep, RisingStartIsAMinimumAtTheStartFrequency) {
    auto bank = internalBank(2, 1, 0.01);
    RecordedSweep sweep;
    sweepImpedance(*bank, 2, {7, 9, 0.0001}, sweep);
    ASSERT_FALSE(sweep.turns.empty());
    EXPECT_EQ(sweep.turns[0].kind, TurnKind::Min);
    // The sweep begins above the first resonance near 5.03 MHz, so the magnitude rises at once and
    // the start itself becomes the minimum. Its multiplier is exactly 1, which is why the
    // frequency can be compared without a tolerance.
    EXPECT_EQ(sweep.turns[0].frequencyMHz, 10);
    EXPECT_NEAR(sweep.turns[0].magnitudeOhms, 0.4835, 0.00005);
    EXPECT_NEAR(sweep.turns[0].phaseDegrees, 88.74, 0.005);
}

TEST(Sweep, ThreeValuesOverFiveDecadesAlternate) {
    auto bank = internalBank(3, 2, 0.05);
    RecordedSweep sweep;
    sweepImpedance(*bank, 3, {5, 10, 0.0001}, sweep);
    ASSERT_EQ(sweep.turns.size(), 5u);
    const double minima[] = {5.026, 50.329, 503.99};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sweep.turns[i].kind, i % 2 == 0 ? TurnKind::Min : TurnKind::Max) << i;
        if (i % 2 == 0) {
            EXPECT_NEAR(sweep.turns[i].frequencyMHz, minima[i / 2], 0.0005) << i;
            // Each value has two capacitors of 0.05 ohms in parallel, which leaves 0.025 ohms at
            // its resonance.
            EXPECT_NEAR(sweep.turns[i].magnitudeOhms, 0.025, 0.0005) << i;
        }
    }
}

TEST(Sweep, FallingStartReportsNothingEvenAboveTenMegohms) {
    // Tiny capacitors at 100 kHz: the first magnitude is far above 10 Mohm and
    // falls from there on.
    auto bank = std::make_unique<CapacitorBank>();
    for (int i = 1; i <= 2; ++i) {
        // At 100 kHz 1e-18 F has a reactance of about 1.6e12 ohms, and two in parallel still have
        // 8e11. That exceeds the reference sweep's initial previous magnitude of 1e7, so a
        // comparison with it at the first point would report a false turn.
        bank->capacitance[i] = 1e-18;
        bank->inductance[i] = 1e-9;
        bank->resistance[i] = 0.01;
        bank->count[i] = 1;
        bank->resonantFrequency[i] = resonantFrequencyOf(1e-18, 1e-9);
    }
    RecordedSweep sweep;
    sweepImpedance(*bank, 2, {5, 6, 0.001}, sweep);
    EXPECT_GT(sweep.startMagnitude, 1e7);
    EXPECT_TRUE(sweep.turns.empty());
}

TEST(Sweep, ResonanceListHoldsValuesWithAtLeastOneCapacitor) {
    auto bank = internalBank(4, 1, 0.01);
    bank->count[2] = 0;
    bank->count[3] = 0.5;
    RecordedSweep sweep;
    sweepImpedance(*bank, 4, {8, 9, 0.0001}, sweep);
    ASSERT_EQ(sweep.resonances.size(), 2u);
    // The list closes up over the values it leaves out: its second entry belongs to value 4, as
    // values 2 and 3 have counts of 0 and 0.5.
    EXPECT_EQ(sweep.resonances[0], bank->resonantFrequency[1]);
    EXPECT_EQ(sweep.resonances[1], bank->resonantFrequency[4]);
}

// ---- The frequency plan's skip ----

struct PlanCase {
    const char* name;
    SweepRange range;
};

class PlanSkip : public testing::TestWithParam<PlanCase> {};

// Skipping ahead must land on exactly the multiplier the additions reach, at
// every point: checked against the plain walk at points spread over the
// plan, at every decade's seams, and in hops as well as from the start.
// The plain walk: calls visit(index, multiplier, decade) for every point.
template <typename Visit> std::int64_t walkPlan(const SweepRange& range, Visit visit) {
    std::int64_t index = 0;
    const int count = range.endExponent - range.startExponent;
    for (int k = 0; k < count; ++k) {
        const double first = std::pow(10.0, k), last = std::pow(10.0, k + 1);
        const double step = first * range.stepFraction;
        // The additions are repeated one by one on purpose. Computing first + i * step would round
        // once instead of i times and would not give the values that skip has to reproduce.
        for (double m = first; m <= last; m += step) {
            visit(index++, m, k);
        }
    }
    return index;
}

TEST_P(PlanSkip, LandsWhereTheAdditionsLand) {
    const SweepRange range = GetParam().range;
    // Points spread over the plan, those around every decade's seam, and the
    // points reached by hops of growing length.
    std::vector<std::int64_t> wanted;
    int lastDecade = 0;
    const std::int64_t total = walkPlan(range, [&](std::int64_t index, double, int decade) {
        if (index % 7919 == 0) {
            wanted.push_back(index);
        }
        if (decade != lastDecade) {
            // Takes the three points before the seam and three from it on. The total is not yet
            // known here, so some indices may lie past the end: with a step of 20 the plan has
            // just two points, yet the seam at index 1 asks for 0 to 3. They are removed below.
            for (std::int64_t q = std::max<std::int64_t>(0, index - 3); q < index + 3; ++q) {
                wanted.push_back(q);
            }
            lastDecade = decade;
        }
    });
    EXPECT_EQ(sweepPointCount(range), total);
    wanted.push_back(total - 1);
    std::vector<std::int64_t> hopEnds;
    // The hops are 1, 4, 13, 40 and so on, ending at points 1, 5, 18 and 58. Short and long skips
    // thus both start from the middle of a plan.
    for (std::int64_t at = 0, hop = 1; at + hop < total; hop = hop * 3 + 1) {
        at += hop;
        hopEnds.push_back(at);
        wanted.push_back(at);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                [total](std::int64_t index) { return index >= total; }),
                 wanted.end());
    std::map<std::int64_t, std::pair<double, int>> walked;
    size_t next = 0;
    walkPlan(range, [&](std::int64_t index, double m, int decade) {
        // The sorted list may hold an index more than once, so the loop consumes all its copies at
        // the same point; an if would fall behind the walk.
        while (next < wanted.size() && wanted[next] <= index) {
            walked[index] = {m, decade};
            ++next;
        }
    });

    for (const auto& [index, point] : walked) {
        // A fresh plan for each index makes the skip start at the first point, so an error cannot
        // carry over from an earlier check.
        FrequencyPlan plan(range);
        ASSERT_EQ(plan.skip(index), index);
        ASSERT_FALSE(plan.done()) << index;
        ASSERT_EQ(plan.multiplier(), point.first) << index;
        ASSERT_EQ(plan.decade(), point.second) << index;
    }
    FrequencyPlan hops(range);
    std::int64_t at = 0;
    for (const std::int64_t end : hopEnds) {
        // Here a single plan is carried along, which also tests the state that one skip leaves for
        // the next.
        ASSERT_EQ(hops.skip(end - at), end - at);
        at = end;
        ASSERT_EQ(hops.multiplier(), walked[at].first) << at;
    }
    FrequencyPlan end(range);
    // Asked to go beyond the end, skip returns the number of points it really passed, and the plan
    // is done.
    EXPECT_EQ(end.skip(total + 5), total);
    EXPECT_TRUE(end.done());
}

INSTANTIATE_TEST_SUITE_P(Steps, PlanSkip,
                         testing::Values(
                             // the steps the program uses, over five decades
                             PlanCase{"HundredthOfAPercent", {5, 10, 0.0001}},
                             PlanCase{"ThousandthOfAPercent", {5, 10, 0.00001}},
                             PlanCase{"RefinedThousandth", {5, 10, 0.000001}},
                             // steps that are exactly half a unit off in the binade [1, 2): every
                             // addition there is a tie, once with an odd and once with an even
                             // whole number of units below it
                             PlanCase{"TiesOddUnits", {5, 7, std::ldexp(900719925475.0, -53)}},
                             PlanCase{"TiesEvenUnits", {5, 7, std::ldexp(900719925473.0, -53)}},
                             // coarse and odd steps, whose last point lands anywhere in a decade
                             PlanCase{"Third", {6, 9, 1.0 / 3}},
                             PlanCase{"OddFraction", {6, 10, 0.0007}},
                             PlanCase{"LargerThanADecade", {6, 8, 20}}),
                         [](const testing::TestParamInfo<PlanCase>& info) {
                             return info.param.name;
                         });

TEST(FrequencyPlan, RefusesRangesItCannotWalk) {
    for (const SweepRange range :
         {SweepRange{6, 6, 0.0001}, SweepRange{7, 6, 0.0001}, SweepRange{-1, 6, 0.0001},
          SweepRange{6, 11, 0.0001}, SweepRange{6, 9, 0}, SweepRange{6, 9, -0.001},
          SweepRange{6, 9, std::nan("")}, SweepRange{6, 9, 1e-17}}) {
        // The refused ranges have no decade, run backwards, start below 10^0 or end at 10^11, or
        // have a step that is zero, negative or not a number. A step of 1e-17 is refused as well:
        // added to 1 it rounds away, so the multiplier would not advance.
        EXPECT_THROW(FrequencyPlan{range}, std::invalid_argument)
            << range.startExponent << " " << range.endExponent << " " << range.stepFraction;
    }
}

// ---- Any thread count and any blocks give the plain sweep's calls ----

// A reduction that keeps every point, so a test sees exactly which points
// reached the outlet and where.
struct PointPieces : CurveReduction {
    std::vector<std::vector<std::pair<double, double>>> pieces;
    std::vector<std::pair<double, double>> current;
    void clear() override {
        pieces.clear();
        current.clear();
    }
    void add(const double* f, const double* z, int count) override {
        for (int i = 0; i < count; ++i) {
            current.emplace_back(f[i], z[i]);
        }
    }
    // Closes the points gathered since the last cut into one piece, which curvePiece later looks
    // up by its index. The clear after the move is needed because a moved-from vector is valid but
    // its contents are unspecified.
    void cut() override {
        pieces.push_back(std::move(current));
        current.clear();
    }
};

// Everything a sweep hands out, in order: the curve's points, each turning
// point with the number of curve points handed out before it, and the
// resonances.
struct FullRecording : SweepOutlets {
    bool condense = false; // take the curve through PointPieces
    std::vector<double> start;
    std::vector<double> frequencies, magnitudes;
    std::vector<std::pair<size_t, TurningPoint>> turns;
    std::vector<double> resonances;
    int resonanceLists = 0;
    std::int64_t total = -1;
    std::function<bool(std::int64_t)> goOn; // asked with the points done

    void curveStart(double f, double z) override {
        // The start must arrive once and before any curve point.
        EXPECT_TRUE(start.empty() && frequencies.empty());
        start = {f, z};
    }
    void curvePoint(double f, double z) override {
        frequencies.push_back(f);
        magnitudes.push_back(z);
    }
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return condense ? std::make_unique<PointPieces>() : nullptr;
    }
    // Replays the piece through curvePoint, so a condensed curve ends up in the same vectors as
    // one received point by point and the same comparison serves both. An unknown piece number
    // throws from at().
    void curvePiece(const CurveReduction& reduction, int piece) override {
        for (const auto& [f, z] :
             dynamic_cast<const PointPieces&>(reduction).pieces.at(static_cast<size_t>(piece))) {
            curvePoint(f, z);
        }
    }
    void turningPoint(const TurningPoint& point) override {
        // The number of points so far fixes the turn's place in the order of calls. As the turn
        // belongs to the point before, its zero-based index is this number minus one.
        turns.emplace_back(frequencies.size(), point);
    }
    void resonanceList(const std::vector<double>& f) override {
        ++resonanceLists;
        resonances = f;
    }
    bool keepGoing(std::int64_t pointsDone, std::int64_t pointsTotal) override {
        total = pointsTotal;
        // Without a goOn function the sweep runs to its end.
        return !goOn || goOn(pointsDone);
    }
};

// Comparing bytes is stricter than ==, as it tells 0.0 from -0.0 and accepts identical NaNs as
// equal. The length check comes first so that memcmp stays within both vectors.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b, size_t count) {
    return a.size() >= count && b.size() >= count &&
           std::memcmp(a.data(), b.data(), count * sizeof(double)) == 0;
}

bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The calls of `got` are those of `expected`, bit for bit, up to the number
// of curve points `got` received (all of them when it completed).
void expectSameCalls(const FullRecording& got, const FullRecording& expected) {
    EXPECT_TRUE(got.start.size() == 2 && sameBits(got.start, expected.start, 2));
    const size_t points = got.frequencies.size();
    // A resonance list marks a completed sweep, which must have all the points. A stopped one may
    // have fewer, but they must be a prefix.
    if (got.resonanceLists > 0) {
        ASSERT_EQ(points, expected.frequencies.size());
    }
    ASSERT_LE(points, expected.frequencies.size());
    EXPECT_TRUE(sameBits(got.frequencies, expected.frequencies, points));
    EXPECT_TRUE(sameBits(got.magnitudes, expected.magnitudes, points));
    size_t turnsDue = 0;
    // For a stopped sweep a turn is due once a point after it has arrived. With 500 points
    // received, a turn at position 499 must be there, while one at position 500 may or may not
    // have been handed out yet, which the upper limit below allows for.
    while (turnsDue < expected.turns.size() && expected.turns[turnsDue].first <= points &&
           (got.resonanceLists > 0 || expected.turns[turnsDue].first < points)) {
        ++turnsDue;
    }
    ASSERT_GE(got.turns.size(), turnsDue);
    ASSERT_LE(got.turns.size(), turnsDue + 1); // one may be handed out before its next points
    for (size_t i = 0; i < got.turns.size(); ++i) {
        const auto& [position, turn] = got.turns[i];
        const auto& [expectedPosition, expectedTurn] = expected.turns[i];
        EXPECT_EQ(position, expectedPosition) << i;
        EXPECT_TRUE(sameBits(turn.frequencyMHz, expectedTurn.frequencyMHz)) << i;
        EXPECT_TRUE(sameBits(turn.magnitudeOhms, expectedTurn.magnitudeOhms)) << i;
        EXPECT_EQ(turn.kind, expectedTurn.kind) << i;
        EXPECT_TRUE(sameBits(turn.phaseDegrees, expectedTurn.phaseDegrees)) << i;
    }
    // A stopped sweep has no list to check, so the expected one is then compared with itself.
    EXPECT_EQ(got.resonanceLists > 0 ? got.resonances : expected.resonances, expected.resonances);
}

struct BankCase {
    const char* name;
    double values;
    SweepRange range;
    std::function<void(CapacitorBank&)> build;
};

class SweepBlocks : public testing::TestWithParam<BankCase> {
  protected:
    void SetUp() override {
        bank_ = std::make_unique<CapacitorBank>();
        GetParam().build(*bank_);
        plainSweep(*bank_, static_cast<int>(GetParam().values), GetParam().range, plain_);
        // telling() picks the first, middle and last turning point, so the list must not be empty.
        ASSERT_FALSE(plain_.turns.empty());
    }

    // Block sizes that put a block boundary at every kind of place that
    // joining the blocks has to get right.
    std::vector<int> telling() const {
        // Leaves out the closing point, which is added after the sweep and belongs to no block.
        const auto points = static_cast<int>(plain_.frequencies.size()) - 1;
        std::vector<int> sizes = {0, 2, 3, 97, 4099};
        if (points < 100000) {
            sizes.push_back(1); // every point a block of its own
        }
        for (const size_t turn : {size_t{0}, plain_.turns.size() / 2, plain_.turns.size() - 1}) {
            // The turning point is handed out when the point after it is
            // scanned; it is the first, the second or the last of a block.
            const int turningPoint = static_cast<int>(plain_.turns[turn].first) - 1;
            // Blocks begin at multiples of their size. For a turning point at index 500, size 500
            // makes it the first of a block, 499 the second and 501 the last. A turn at index 0
            // would give sizes 0 and -1, which the check below drops.
            for (const int size : {turningPoint, turningPoint - 1, turningPoint + 1}) {
                if (size >= 1) {
                    sizes.push_back(size);
                }
            }
        }
        // Equal magnitudes on the two sides of a boundary.
        for (int p = 1; p < points; ++p) {
            // A size of p puts the boundary between points p - 1 and p, so the two equal values
            // are joined across blocks and must still count as falling.
            if (plain_.magnitudes[p] == plain_.magnitudes[p - 1]) {
                sizes.push_back(p);
                break;
            }
        }
        return sizes;
    }

    std::unique_ptr<CapacitorBank> bank_;
    FullRecording plain_;
};

TEST_P(SweepBlocks, EveryThreadCountAndBlockSizeGivesThePlainSweepsCalls) {
    const BankCase& c = GetParam();
    WorkerPool two(2), three(3), seven(7);
    for (WorkerPool* pool : {static_cast<WorkerPool*>(nullptr), &two, &three, &seven}) {
        for (const int size : telling()) {
            if (size > 0 && size <= 3 && pool != nullptr && pool != &two) {
                continue; // a few points a block: one pool is enough, and much quicker
            }
            for (const bool condense : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "workers " << (pool ? pool->size() : 0) << ", block " << size
                             << ", condensed " << condense);
                FullRecording got;
                got.condense = condense;
                EXPECT_TRUE(sweepImpedance(*bank_, c.values, c.range, got, {pool, size}));
                expectSameCalls(got, plain_);
                EXPECT_EQ(got.total, sweepPointCount(c.range));
                // Stops at the first failing combination, as the others would probably repeat the
                // same mismatch many times over.
                if (testing::Test::HasFailure()) {
                    return;
                }
            }
        }
    }
}

// A bank of one value with so few capacitors that its admittance squared falls
// below the smallest double: the magnitude rises in steps of equal values (a
// subnormal square has few digits) and then stays at infinity.
void staircaseBank(CapacitorBank& bank) {
    bank.capacitance[1] = 1e-9;
    bank.inductance[1] = 1e-9;
    bank.resistance[1] = 0.01;
    // At resonance the conductance is 6e-162 / 0.01 = 6e-160, whose square of 3.6e-319 is already
    // subnormal. Far above resonance the square rounds to zero, and zero to the power -0.5 is
    // infinity.
    bank.count[1] = 6e-162;
    bank.resonantFrequency[1] = resonantFrequencyOf(1e-9, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Banks, SweepBlocks,
    testing::Values(BankCase{"TwoValues",
                             2,
                             {6, 9, 0.001},
                             [](CapacitorBank& bank) { buildInternalBank(bank, 2, 1, 0.01); }},
                    BankCase{"SevenValuesFractionalCount",
                             7,
                             {5, 7, 0.001},
                             [](CapacitorBank& bank) {
                                 buildInternalBank(bank, 7, 2, 0.003);
                                 bank.count[2] = 0.25;
                             }},
                    BankCase{"NegativeResistance",
                             13,
                             {8, 10, 0.001},
                             [](CapacitorBank& bank) { buildInternalBank(bank, 13, 1, -0.5); }},
                    BankCase{"EqualMagnitudesStaircase", 1, {8, 10, 0.001}, staircaseBank}),
    [](const testing::TestParamInfo<BankCase>& info) { return info.param.name; });

TEST(SweepBlocks, TheStaircaseHasEqualMagnitudesAroundTurningPoints) {
    // So that the staircase case above tests what it is there for.
    auto bank = std::make_unique<CapacitorBank>();
    staircaseBank(*bank);
    FullRecording plain;
    plainSweep(*bank, 1, {8, 10, 0.001}, plain);
    int flatMaxima = 0;
    for (const auto& [position, turn] : plain.turns) {
        // The point at index position follows the turning point, so equality means a flat top.
        // Magnitudes 3, 4, 4, 5 give a maximum at the first 4, because equal counts as falling,
        // and a minimum at the second 4 when the rise resumes.
        if (turn.kind == TurnKind::Max && position < plain.magnitudes.size() &&
            plain.magnitudes[position] == turn.magnitudeOhms) {
            ++flatMaxima;
        }
    }
    EXPECT_GE(flatMaxima, 3);
    EXPECT_TRUE(std::isinf(plain.magnitudes.back()));
}

// ---- Stopping, and exceptions ----

TEST(Sweep, StoppedOnTheWayHandsOutAPrefixAndNoEnd) {
    auto bank = internalBank(7, 1, 0.01);
    const SweepRange range{5, 8, 0.0001};
    FullRecording plain;
    plainSweep(*bank, 7, range, plain);
    WorkerPool pool(4);
    for (WorkerPool* workers : {static_cast<WorkerPool*>(nullptr), &pool}) {
        for (const bool condense : {false, true}) {
            FullRecording got;
            got.condense = condense;
            int asked = 0;
            got.goOn = [&](std::int64_t done) {
                ++asked;
                return done < 100000;
            };
            EXPECT_FALSE(sweepImpedance(*bank, 7, range, got, {workers, 1000}));
            EXPECT_EQ(got.total, sweepPointCount(range));
            EXPECT_GE(got.frequencies.size(), 100000u);
            // The request to stop comes at 100000 points, and with blocks of 1000 fewer than two
            // further blocks may follow, even with several workers. Being asked at least 100 times
            // means about once per block.
            EXPECT_LT(got.frequencies.size(), 102000u);
            EXPECT_GE(asked, 100);
            EXPECT_EQ(got.resonanceLists, 0);
            expectSameCalls(got, plain);
        }
    }
}

// A reduction that throws once it has taken a given number of points.
struct FailingPieces : PointPieces {
    std::atomic<int>* pointsLeft = nullptr;
    void add(const double* f, const double* z, int count) override {
        // fetch_sub returns the value before the subtraction, so the call that uses up the last
        // point throws: with 777 left, a block of 777 fails, while with 778 left it passes. The
        // counter then stays at zero or below, so later calls throw too. It is shared by all
        // reductions of one outlet, hence the atomic.
        if (pointsLeft->fetch_sub(count) <= count) {
            throw std::runtime_error("no room for the curve");
        }
        PointPieces::add(f, z, count);
    }
};

struct FailingOutlets : FullRecording {
    std::atomic<int> pointsLeft{50000};
    bool throwAtTurningPoint = false;
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        auto pieces = std::make_unique<FailingPieces>();
        // The pieces point into this object, so the outlets must outlive the reductions they
        // create.
        pieces->pointsLeft = &pointsLeft;
        return pieces;
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        FullRecording::curvePiece(reduction, piece);
    }
    void turningPoint(const TurningPoint& point) override {
        if (throwAtTurningPoint) {
            throw std::logic_error("report full");
        }
        FullRecording::turningPoint(point);
    }
};

TEST(Sweep, AWorkersExceptionReachesTheCallerAndThePoolWorksOn) {
    auto bank = internalBank(5, 1, 0.01);
    const SweepRange range{6, 9, 0.0001};
    FullRecording plain;
    plainSweep(*bank, 5, range, plain);
    WorkerPool pool(3);
    for (WorkerPool* workers : {static_cast<WorkerPool*>(nullptr), &pool}) {
        FailingOutlets failing;
        try {
            sweepImpedance(*bank, 5, range, failing, {workers, 777});
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "no room for the curve");
        }
        EXPECT_EQ(failing.resonanceLists, 0);

        FailingOutlets outletFails;
        // Large enough for the whole sweep, so the reductions do not fail first and hide the
        // exception from the turning point.
        outletFails.pointsLeft = 1 << 30;
        outletFails.throwAtTurningPoint = true;
        EXPECT_THROW(sweepImpedance(*bank, 5, range, outletFails, {workers, 777}),
                     std::logic_error);

        // Runs on the same pool after two failed sweeps; a leftover task or a stored exception
        // would show up here.
        FullRecording afterwards;
        afterwards.condense = true;
        EXPECT_TRUE(sweepImpedance(*bank, 5, range, afterwards, {workers, 777}));
        expectSameCalls(afterwards, plain);
    }
}

TEST(WorkerPool, RunsEveryTaskOnce) {
    WorkerPool pool(3);
    std::vector<std::atomic<int>> runs(100);
    pool.start([&](int task) { ++runs[static_cast<size_t>(task)]; }, 100);
    // The counts may be read once wait returns, and the lambda's captured references have to live
    // until then.
    pool.wait();
    for (const std::atomic<int>& count : runs) {
        EXPECT_EQ(count.load(), 1);
    }
}

TEST(WorkerPool, ATasksExceptionIsRethrownByWaitAndTheRestAreSkipped) {
    WorkerPool pool(2);
    std::atomic<int> ran{0};
    pool.start(
        [&](int task) {
            ++ran;
            if (task == 0) {
                throw std::runtime_error("task 0 failed");
            }
            // The sleep holds back the other tasks so that task 0 fails while most of the batch is
            // still waiting. Without it, many short tasks could finish before the failure takes
            // effect, and the limit of 100 below would mean little.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        1000);
    try {
        pool.wait();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "task 0 failed");
    }
    EXPECT_LT(ran.load(), 100);

    ran = 0;
    pool.start([&](int) { ++ran; }, 10); // the pool goes on after a failure
    pool.wait();
    EXPECT_EQ(ran.load(), 10);
}

TEST(WorkerPool, OneBatchAtATime) {
    WorkerPool pool(1);
    std::atomic<bool> release{false};
    pool.start(
        [&](int) {
            // Keeps the single worker busy, so the first batch is certain to be unfinished when
            // the second start is tried.
            while (!release) {
                std::this_thread::yield();
            }
        },
        1);
    EXPECT_THROW(pool.start([](int) {}, 1), std::logic_error);
    // Has to come before wait, which would otherwise block on a task that does not end.
    release = true;
    pool.wait();
    // Once wait has returned, the pool accepts a new batch, so the refused start has left it
    // usable.
    pool.start([](int) {}, 1);
    pool.wait();
}

} // namespace
} // namespace bypass
