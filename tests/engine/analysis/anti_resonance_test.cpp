/*
 * Tests the analysis that explains the maxima of an impedance sweep as tanks between capacitors of
 * a bank. Most tests build a small bank, sweep it while recording its turning points, and hand
 * these with the same bank, value count and range to analyseAntiResonances. The expected results
 * come from closed formulas, from single impedance evaluations, or from a second sweep of a bank
 * changed as the analysis proposes. Other tests feed in a handmade Max to reach cases that a real
 * sweep would not show, and some compare the text report.
 */
#include "engine/analysis/anti_resonance.h"
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep_frequency.h"
#include "tests/engine/sweep_recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace bypass {
namespace {

using testing_support::bankOf;
using testing_support::internalBankOf;
using testing_support::SweepRecording;

// Keeps the highest curve point between two frequencies.
struct HighestPoint : SweepOutlets {
    // highest starts at 0, so a band that no curve point falls into leaves 0 behind.
    double fromHz, toHz, highest = 0;
    HighestPoint(double from, double to) : fromHz(from), toHz(to) {}
    void curveStart(double, double) override {}
    // Both ends of the band count, and f is in hertz, while turning points carry megahertz.
    void curvePoint(double f, double z) override {
        if (f >= fromHz && f <= toHz) {
            highest = std::max(highest, z);
        }
    }
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}
};

// The analysis gets the same bank, value count and range that made the turning points, because it
// reports an error for a turning point that is not on the grid of its range.
AntiResonanceAnalysis analysedSweep(const CapacitorBank& bank, double valueCount,
                                    const SweepRange& range) {
    SweepRecording sweep;
    sweepImpedance(bank, valueCount, range, sweep);
    return analyseAntiResonances(bank, valueCount, range, sweep.turns);
}

// The internal bank N = 2, M capacitors of each value: 0.1 uF / 10 nH and
// 0.001 uF / 0.1 nH, one Max near 50.33 MHz. The tank is the loop through both
// values: L = (L1 + L2) / M, C = M C1 C2 / (C1 + C2), R = 2 R / M;
// sqrt(L/C) = 3.1939 ohm for M = 1, and critical damping needs a loop
// resistance of 2 sqrt(L/C), that is an ESR of M sqrt(L/C) on each capacitor.
class TwoValueBank : public testing::TestWithParam<double> {};

TEST_P(TwoValueBank, NamesBothValuesAndItsDampingLowersThePeak) {
    const double m = GetParam();
    const double r = 0.01;
    auto bank = internalBankOf(2, m, r);
    // From 10^6 to 10^9 Hz the sweep passes both self-resonances, 5.03 and 503 MHz. The turning
    // points are therefore Min, Max, Min, and index 1 below is the Max.
    const SweepRange range{6, 9, 0.0001};
    SweepRecording sweep;
    sweepImpedance(*bank, 2, range, sweep);
    const AntiResonanceAnalysis analysis = analyseAntiResonances(*bank, 2, range, sweep.turns);
    ASSERT_EQ(analysis.error, "");
    ASSERT_EQ(analysis.peaks.size(), 1u);
    const AntiResonance& peak = analysis.peaks[0];
    EXPECT_EQ(peak.magnitudeOhms, sweep.turns[1].magnitudeOhms);
    EXPECT_EQ(peak.frequencyHz / 1e6, sweep.turns[1].frequencyMHz);
    ASSERT_TRUE(peak.bracketed);

    // Slot numbers count from 1, like the bank's arrays. At 50.33 MHz slot 1 is above its
    // self-resonance and so inductive, while slot 2 is below its own and so capacitive.
    EXPECT_EQ(peak.inductive.slotNumbers, std::vector<int>{1});
    EXPECT_EQ(peak.inductive.capacitanceFarads, bank->capacitance[1]);
    EXPECT_EQ(peak.inductive.inductanceHenries, bank->inductance[1]);
    EXPECT_EQ(peak.inductive.count, m);
    EXPECT_EQ(peak.capacitive.slotNumbers, std::vector<int>{2});
    EXPECT_EQ(peak.capacitive.capacitanceFarads, bank->capacitance[2]);
    EXPECT_EQ(peak.capacitive.inductanceHenries, bank->inductance[2]);

    const double c1 = 1e-7, l1 = 1e-8, c2 = 1e-9, l2 = 1e-10;
    const double loopL = (l1 + l2) / m;
    const double loopC = m * c1 * c2 / (c1 + c2);
    const double z0 = std::sqrt(loopL / loopC);
    EXPECT_NEAR(peak.loopInductanceHenries, loopL, 1e-14 * loopL);
    EXPECT_NEAR(peak.loopCapacitanceFarads, loopC, 1e-14 * loopC);
    EXPECT_NEAR(peak.loopResistanceOhms, 2 * r / m, 1e-14);
    EXPECT_NEAR(peak.characteristicImpedanceOhms, z0, 1e-13 * z0);
    // Q does not depend on M: 3.1939 / 0.02 for M = 1 and 0.7985 / 0.005 for M = 4 both give about
    // 159.7.
    EXPECT_NEAR(peak.q, z0 / (2 * r / m), 1e-11 * z0 / r);
    EXPECT_NEAR(peak.tankFrequencyHz, 1 / (2 * pi * std::sqrt(loopL * loopC)), 1e-3);
    EXPECT_NEAR(peak.characteristicImpedanceOhms * m, 3.1939, 0.0001);
    EXPECT_NEAR(peak.criticalEsrOhms, m * z0, 1e-12 * m * z0);

    // The search finds at least what the sweep's grid found.
    EXPECT_GE(peak.peakBetween.magnitudeOhms, peak.magnitudeOhms);
    // The peak between grid points may be higher than the sweep's, but with this fine step only by
    // less than a millionth.
    EXPECT_LT(peak.peakBetween.magnitudeOhms, peak.magnitudeOhms * (1 + 1e-6));

    // The damped bank, built here and swept by the program's own sweep.
    auto damped = internalBankOf(2, m, peak.criticalEsrOhms);
    // Only the band between the two self-resonances is compared. Near 1 MHz the reactance of the
    // 0.1 uF part adds to the raised ESR and gives about 3.5 ohm for M = 1, more than the damped
    // peak of about 3.2 ohm or less, so a maximum over the whole sweep would say nothing about the
    // damping.
    HighestPoint dampedSweep(peak.inductive.resonantFrequencyHz,
                             peak.capacitive.resonantFrequencyHz);
    sweepImpedance(*damped, 2, range, dampedSweep);
    EXPECT_LT(dampedSweep.highest, peak.magnitudeOhms / 100);
    EXPECT_LE(dampedSweep.highest, peak.dampedPeakBetween.magnitudeOhms);
    // The sweep sees grid points only, so its highest value may fall short of the searched peak,
    // here by less than 0.1 %.
    EXPECT_GT(dampedSweep.highest, peak.dampedPeakBetween.magnitudeOhms * (1 - 1e-3));
    // The impedances at the peak are compared bit for bit, so omega is taken from SweepFrequency;
    // a separately written 2 pi f could differ in the last digit.
    const double omega = SweepFrequency{1e6, peak.frequencyHz / 1e6}.omega();
    EXPECT_EQ(peak.dampedAtPeakOhms, bankImpedance(omega, *damped, 2).magnitudeOhms);

    // One capacitor with the smaller ESL, 0.1 nH, self-resonant at the peak.
    EXPECT_EQ(peak.splitInductanceHenries, bank->inductance[2]);
    EXPECT_EQ(peak.splitResistanceOhms, r);
    // C = 1 / ((2 pi f)^2 L): with 0.1 nH at 50.33 MHz this is about 0.1 uF.
    EXPECT_NEAR(resonantFrequencyOf(peak.splitCapacitanceFarads, peak.splitInductanceHenries),
                peak.frequencyHz, 1e-9 * peak.frequencyHz);
    ASSERT_TRUE(peak.splitEvaluated);
    // The proposed value goes in as a third entry with a count of 1, also when the other two have
    // M capacitors.
    auto split = bankOf({{m, bank->capacitance[1], bank->inductance[1], r},
                         {m, bank->capacitance[2], bank->inductance[2], r},
                         {1, peak.splitCapacitanceFarads, peak.splitInductanceHenries, r}});
    EXPECT_EQ(peak.splitAtPeakOhms, bankImpedance(omega, *split, 3).magnitudeOhms);
    EXPECT_LT(peak.splitPeakBetween.magnitudeOhms, peak.magnitudeOhms / 10);

    const std::string text = antiResonanceText(analysis);
    EXPECT_NE(text.find("0.1 uF, 10 nH, 0.01 ohm"), std::string::npos) << text;
    EXPECT_NE(text.find("0.001 uF, 0.1 nH, 0.01 ohm"), std::string::npos) << text;
}

// With M = 4 the loop has a quarter of the inductance and four times the capacitance, so sqrt(L/C)
// falls to a quarter. The critical ESR of each capacitor stays at 3.1939 ohm, which shows whether
// the count is applied on both sides.
INSTANTIATE_TEST_SUITE_P(Counts, TwoValueBank, testing::Values(1.0, 4.0));

TEST(AntiResonance, TextOfTheTwoValueBank) {
    auto bank = internalBankOf(2, 1, 0.01);
    const std::string text = antiResonanceText(analysedSweep(*bank, 2, {6, 9, 0.0001}));
    // The last two entries stop after "|Z| ", so the impedances that the remedies reach are not
    // fixed by this test.
    const std::string lines[] = {
        "Max at 50.329 MHz, |Z| 490.055 ohm\n",
        "  Tank of 1 x 0.1 uF, 10 nH, 0.01 ohm, self-resonant at 5.03292 MHz, inductive here\n",
        "      and 1 x 0.001 uF, 0.1 nH, 0.01 ohm, self-resonant at 503.292 MHz, capacitive here\n",
        "  Loop 10.1 nH, 0.000990099 uF, 0.02 ohm: resonant at 50.3292 MHz, sqrt(L/C) 3.1939 ohm, "
        "Q 159.695\n",
        "  To lower it:\n",
        "    an ESR of 3.1939 ohm on each capacitor of the tank damps it critically: |Z| ",
        "    adding 1 x 0.100001 uF, 0.1 nH, 0.01 ohm, self-resonant at the peak, splits it: |Z| "};
    // Each search starts behind the previous match, so the pieces must come in this order, though
    // other text may lie between them. A miss has to end the test, since npos plus a length would
    // wrap around to a wrong start.
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\nin\n" << text;
        at = found + line.size();
    }
}

// Slots 1 and 3 agree in C, L and R and give one group of 1 + 3 = 4 capacitors. Slot 4 has a count
// of 0 and drops out, but slot 5 keeps its own number.
TEST(BankGroups, JoinIdenticalEntriesAndLeaveOutEmptyOnes) {
    auto bank = bankOf({{1, 1e-7, 1e-9, 0.05},
                        {2, 1e-5, 2.5e-9, 0.01},
                        {3, 1e-7, 1e-9, 0.05},
                        {0, 1e-9, 8e-10, 0.2},
                        {1, 1e-7, 1e-9, 0.06}});
    // Only slot 1 has a note, and the joined group must carry it although slot 3 has none.
    bank->notes[1] = "0603 X7R";
    const std::vector<BankGroup> groups = bankGroups(*bank, 5);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].slotNumbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(groups[0].count, 4);
    EXPECT_EQ(groups[0].notes, "0603 X7R");
    EXPECT_EQ(groups[1].slotNumbers, std::vector<int>{2});
    EXPECT_EQ(groups[2].slotNumbers, std::vector<int>{5}); // another resistance: another part
    EXPECT_NEAR(groups[1].resonantFrequencyHz, 1.00658e6, 10);
}

TEST(AntiResonance, GroupsOfIdenticalEntriesActTogether) {
    // 0.1 uF / 1 nH in two list lines of 2 and 3 capacitors, and 0.001 uF / 0.2 nH.
    auto bank = bankOf({{2, 1e-7, 1e-9, 0.02}, {1, 1e-9, 2e-10, 0.02}, {3, 1e-7, 1e-9, 0.02}});
    const AntiResonanceAnalysis analysis = analysedSweep(*bank, 3, {6, 9, 0.0001});
    ASSERT_EQ(analysis.peaks.size(), 1u);
    const AntiResonance& peak = analysis.peaks[0];
    ASSERT_TRUE(peak.bracketed);
    EXPECT_EQ(peak.inductive.slotNumbers, (std::vector<int>{1, 3}));
    EXPECT_EQ(peak.inductive.count, 5);
    // L = 1 nH / 5 + 0.2 nH, R = 0.02 / 5 + 0.02; ESR r with r / 5 + r = 2 sqrt(L/C).
    EXPECT_NEAR(peak.loopInductanceHenries, 0.4e-9, 1e-24);
    EXPECT_NEAR(peak.loopResistanceOhms, 0.024, 1e-15);
    // The ESR r goes on every capacitor: the five in parallel add r / 5 and the single one r, so
    // 1.2 r = 2 sqrt(L/C). With 0.4 nH and 0.998 nF, sqrt(L/C) is 0.633 ohm and r about 1.055 ohm.
    EXPECT_NEAR(peak.criticalEsrOhms, 2 * peak.characteristicImpedanceOhms / 1.2, 1e-12);
    EXPECT_LT(peak.dampedPeakBetween.magnitudeOhms, peak.magnitudeOhms);
}

TEST(AntiResonance, TheTankIsTheGroupsOfLargestAdmittanceNotTheNearest) {
    // 1 uF / 0.3 nH (9.19 MHz) and 0.1 uF / 2 nH (11.25 MHz) are both inductive
    // above 11.25 MHz, where the 0.3 nH part carries the current: the Max below
    // the 1 nF / 0.5 nH resonance (225 MHz) is its tank with the 1 nF part.
    auto bank = bankOf({{1, 1e-6, 3e-10, 0.01}, {1, 1e-7, 2e-9, 0.01}, {1, 1e-9, 5e-10, 0.01}});
    const AntiResonanceAnalysis analysis = analysedSweep(*bank, 3, {6, 9, 0.0001});
    // The bank also has a Max between 9.19 and 11.25 MHz, where slots 1 and 2 form the tank. The
    // search skips it and takes the first one above 11.25 MHz.
    const auto high = std::find_if(analysis.peaks.begin(), analysis.peaks.end(),
                                   [](const AntiResonance& p) { return p.frequencyHz > 11.25e6; });
    ASSERT_NE(high, analysis.peaks.end());
    ASSERT_TRUE(high->bracketed);
    EXPECT_EQ(high->inductive.slotNumbers, std::vector<int>{1});
    EXPECT_EQ(high->capacitive.slotNumbers, std::vector<int>{3});
}

// A Max at 10 MHz (a point of every sweep from 10^6 Hz) for banks built to
// show what the analysis does at its limits.
const std::vector<TurningPoint> maxAtTenMegahertz = {{10, 1, TurnKind::Max, 0}};

TEST(AntiResonance, AFullBankHasNoRoomForTheSplittingValue) {
    // All slots start as the small part, self-resonant at 503 MHz, and slot 1 is then replaced by
    // one resonant at 5.03 MHz. At 10 MHz this gives one inductive capacitor against 499
    // capacitive ones.
    std::vector<testing_support::Capacitor> values(bankSlots, {1, 1e-9, 1e-10, 0.01});
    values[0] = {1, 1e-7, 1e-8, 0.01};
    auto bank = bankOf(values);
    const AntiResonanceAnalysis analysis =
        analyseAntiResonances(*bank, bankSlots, {6, 9, 0.0001}, maxAtTenMegahertz);
    ASSERT_EQ(analysis.peaks.size(), 1u);
    ASSERT_TRUE(analysis.peaks[0].bracketed);
    EXPECT_EQ(analysis.peaks[0].capacitive.count, bankSlots - 1);
    // The tank is still found and described; only the evaluation of the added value is left out,
    // as it would need a further slot.
    EXPECT_FALSE(analysis.peaks[0].splitEvaluated);
    EXPECT_NE(antiResonanceText(analysis).find("not computed, the bank already holds 500 values"),
              std::string::npos);
}

TEST(AntiResonance, APeakWithoutAnInductiveValueIsNotATank) {
    auto bank = bankOf({{1, 1e-9, 1e-10, 0.01}}); // self-resonant at 503 MHz
    const AntiResonanceAnalysis analysis =
        analyseAntiResonances(*bank, 1, {6, 9, 0.0001}, maxAtTenMegahertz);
    ASSERT_EQ(analysis.peaks.size(), 1u);
    EXPECT_FALSE(analysis.peaks[0].bracketed);
    // The 1 ohm is the magnitude in the handmade turning point, not the impedance of this bank at
    // 10 MHz.
    EXPECT_EQ(antiResonanceText(analysis), "Max at 10 MHz, |Z| 1 ohm\n"
                                           "  No capacitor is inductive here with another "
                                           "capacitive, so no tank makes this peak\n");
}

TEST(AntiResonance, ARunWithoutMaximaAndTurningPointsOfAnotherSweep) {
    auto bank = bankOf({{1, 1e-7, 1e-8, 0.01}});
    // A single series R-L-C has just a Min, here at 5.03 MHz, so there is no Max to explain. That
    // gives a message of its own and is not an error.
    EXPECT_EQ(antiResonanceText(analysedSweep(*bank, 1, {6, 8, 0.001})),
              "No anti-resonance: the impedance has no maximum in the swept range\n");
    // 12.34567 MHz is not a point of this range's grid, so the turning point cannot come from this
    // sweep. The analysis then sets an error and returns no peaks.
    const AntiResonanceAnalysis wrong =
        analyseAntiResonances(*bank, 1, {6, 8, 0.001}, {{12.34567, 1, TurnKind::Max, 0}});
    EXPECT_NE(wrong.error, "");
    EXPECT_TRUE(wrong.peaks.empty());
}

} // namespace
} // namespace bypass
