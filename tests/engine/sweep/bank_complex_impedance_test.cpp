/*
 * Checks a bank's complex impedance from two sides. Banks of one value are compared with the
 * closed form of a series R-L-C branch, within small tolerances. Larger banks must give exactly
 * the doubles that bankImpedance and a whole sweep give. For the sweep, locateTurningPoints first
 * maps the reported turning points back to sweep frequencies, at which the evaluator is then asked
 * again; its refusals are tested last.
 */
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/sweep_frequency.h"
#include "tests/engine/sweep_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace bypass {
namespace {

using testing_support::bankOf;
using testing_support::internalBankOf;
using testing_support::SweepRecording;

// n identical series R-L-C branches in parallel: Z = (R + j(wL - 1/(wC))) / n,
// worked out in extended precision as the reference.
std::complex<long double> seriesRlc(long double w, long double c, long double l, long double r,
                                    long double n) {
    return std::complex<long double>(r, w * l - 1 / (w * c)) / n;
}

struct RlcCase {
    double frequencyHz; // below, near and above the self-resonance of 0.1 uF / 10 nH
};

class OneValueBank : public testing::TestWithParam<RlcCase> {};

TEST_P(OneValueBank, IsTheSeriesRlcImpedance) {
    // An entry reads count, farads, henries, ohms, matching the arguments given to seriesRlc
    // below. Three such branches have a third of one branch's impedance, so about 0.0067 ohms at
    // resonance.
    auto bank = bankOf({{3, 1e-7, 1e-8, 0.02}});
    const double w = GetParam().frequencyHz * (2 * pi);
    const ComplexImpedance z = BankImpedanceEvaluator(*bank, 1).at(w);
    const std::complex<long double> expected = seriesRlc(w, 1e-7L, 1e-8L, 0.02L, 3);
    const std::complex<long double> got(z.realOhms, z.imaginaryOhms);
    // The distance between the complex numbers covers both parts in one relative error, so an
    // imaginary part near zero at resonance needs no tolerance of its own.
    EXPECT_LT(std::abs(got - expected) / std::abs(expected), 1e-13L);
    EXPECT_NEAR(z.magnitudeOhms, static_cast<double>(std::abs(expected)), 1e-13 * z.magnitudeOhms);
    EXPECT_NEAR(z.phaseDegrees, static_cast<double>(std::arg(expected)) * 180 / pi, 1e-9);
}

// With L times C equal to 1e-15 the resonance is about 5.0329 MHz. The third and fourth cases lie
// at it and just above it, where the two reactances nearly cancel and rounding errors weigh most.
INSTANTIATE_TEST_SUITE_P(Table, OneValueBank,
                         testing::Values(RlcCase{1e5}, RlcCase{1e6}, RlcCase{5.0329212e6},
                                         RlcCase{5.0331e6}, RlcCase{5e7}, RlcCase{1e10}));

TEST(BankComplexImpedance, MagnitudeAndPhaseAreTheSweepImpedanceBits) {
    auto bank = internalBankOf(9, 2, 0.004);
    bank->count[3] = 0.5;
    const BankImpedanceEvaluator evaluator(*bank, 9);
    std::vector<double> omegas;
    for (int p = 0; p < 101; ++p) {
        omegas.push_back(std::pow(10.0, 5 + 5.0 * p / 100) * (2 * pi));
    }
    const std::vector<ComplexImpedance> many = evaluator.at(omegas);
    for (size_t p = 0; p < omegas.size(); ++p) {
        const BankImpedance sweep = bankImpedance(omegas[p], *bank, 9);
        ASSERT_EQ(many[p].magnitudeOhms, sweep.magnitudeOhms) << p;
        ASSERT_EQ(many[p].phaseDegrees, sweep.phaseDegrees) << p;
        // The overload for one frequency has to agree with the one for a vector, not merely come
        // close.
        ASSERT_EQ(evaluator.at(omegas[p]).magnitudeOhms, sweep.magnitudeOhms) << p;
    }
}

TEST(BankComplexImpedance, NegativeResistanceGivesTheTrueAngle) {
    // -0.5 ohm with 1 uF at 1 MHz: Z = -0.5 - j0.159..., an angle below -90 degrees.
    auto bank = bankOf({{1, 1e-6, 1e-12, -0.5}});
    const double w = 1e6 * (2 * pi);
    const ComplexImpedance z = BankImpedanceEvaluator(*bank, 1).at(w);
    const std::complex<long double> expected = seriesRlc(w, 1e-6L, 1e-12L, -0.5L, 1);
    EXPECT_NEAR(z.realOhms, -0.5, 1e-12);
    // The arctangent of 0.159 / 0.5 alone would be about 17.7 degrees. With both parts negative
    // the angle is 180 degrees less, about -162.3, and std::arg keeps that distinction.
    EXPECT_NEAR(z.phaseDegrees, static_cast<double>(std::arg(expected)) * 180 / pi, 1e-9);
    EXPECT_LT(z.phaseDegrees, -90);
}

struct SweepCase {
    double n, m, r;
    SweepRange range;
};

class TurningPointsOfSweeps : public testing::TestWithParam<SweepCase> {};

// The exported magnitude at a turning point must be the report's, bit for bit.
TEST_P(TurningPointsOfSweeps, AreFoundAtTheSweepsOwnPointsWithItsBits) {
    const SweepCase& c = GetParam();
    auto bank = internalBankOf(c.n, c.m, c.r);
    SweepRecording sweep;
    sweepImpedance(*bank, c.n, c.range, sweep);
    ASSERT_FALSE(sweep.turns.empty());
    const LocatedTurningPoints located = locateTurningPoints(c.range, sweep.turns);
    ASSERT_EQ(located.error, "");
    ASSERT_EQ(located.frequencies.size(), sweep.turns.size());
    const BankImpedanceEvaluator evaluator(*bank, c.n);
    for (size_t t = 0; t < sweep.turns.size(); ++t) {
        const SweepFrequency& at = located.frequencies[t];
        // Exact equality shows that the located point reproduces the sweep's own rounding; the
        // impedance checks below depend on starting from the same frequency.
        EXPECT_EQ(at.hertz() / 1e6, sweep.turns[t].frequencyMHz) << t;
        const ComplexImpedance z = evaluator.at(at.omega());
        EXPECT_EQ(z.magnitudeOhms, sweep.turns[t].magnitudeOhms) << t;
        EXPECT_EQ(z.phaseDegrees, sweep.turns[t].phaseDegrees) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TurningPointsOfSweeps,
                         testing::Values(SweepCase{2, 1, 0.01, {6, 9, 0.0001}},
                                         SweepCase{2, 1, 0.01, {7, 9, 0.0001}}, // Min at 10 MHz
                                         SweepCase{3, 2, 0.05, {5, 10, 0.0001}},
                                         SweepCase{11, 3, 0.002, {6, 10, 0.00001}},
                                         SweepCase{5, 1, 0.00005, {7, 8, 0.000001}}));

TEST(LocateTurningPoints, RefusesAFrequencyThatIsNotASweepPoint) {
    // In decimal this is 1 MHz plus 40329 steps of 0.0001 MHz, but the sweep's point there is a
    // rounded running sum. A frequency that is merely close is therefore refused.
    std::vector<TurningPoint> turns = {{5.0329, 0.01, TurnKind::Min, 0}};
    LocatedTurningPoints located = locateTurningPoints({6, 9, 0.0001}, turns);
    EXPECT_TRUE(located.frequencies.empty());
    EXPECT_NE(located.error.find("5.0329 MHz is not a point of the sweep from 10^6 to 10^9 Hz"),
              std::string::npos)
        << located.error;

    turns = {{20, 1, TurnKind::Min, 0}, {10, 1, TurnKind::Max, 0}}; // out of order
    EXPECT_NE(locateTurningPoints({6, 9, 0.0001}, turns).error, "");
    EXPECT_NE(locateTurningPoints({9, 9, 0.0001}, {}).error, ""); // no decade to sweep
    // An empty list is no error as long as the range itself can be swept.
    EXPECT_EQ(locateTurningPoints({6, 9, 0.0001}, {}).error, "");
}

} // namespace
} // namespace bypass
