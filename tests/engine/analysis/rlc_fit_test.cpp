/*
 * Fits a series R-L-C to impedance curves computed from known values and checks that those values
 * come back. Tests build a curve with curveOf, may disturb it with ripple, a changed inductance, a
 * single raised point or another order, and pass it through fit to fitSeriesRlc. Where no R-L-C
 * can follow the data, the least-squares and minimax methods are checked for how far they stay off
 * and how they warn. The last test goes through the inputs that must be refused with a reason.
 */
#include "engine/analysis/rlc_fit.h"

#include "tests/engine/series_rlc.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bypass {
namespace {

using Complex = std::complex<double>;

// The known answer for the tests, in farads, henries and ohms. Its resonance lies inside the usual
// 1e5 to 1e10 Hz grid, so the data have a capacitive and an inductive side.
const SeriesRlc part{100e-9, 0.4e-9, 0.015}; // self-resonance 25.16 MHz

// impedances[i] belongs to frequencies[i]. A test that inserts or reverses points must do so in
// both vectors; only the "Unpaired" case breaks this, on purpose.
struct Curve {
    std::vector<double> frequencies;
    std::vector<Complex> impedances;
};

Curve curveOf(const SeriesRlc& rlc, std::vector<double> frequencies) {
    Curve curve{std::move(frequencies), {}};
    // Reads the curve's own frequencies, because the parameter has been moved from.
    for (double f : curve.frequencies) {
        curve.impedances.push_back(seriesRlcImpedance(rlc, f));
    }
    return curve;
}

// Without a band the whole curve is fitted. The method is minimax unless named, so tests of least
// squares have to ask for it.
RlcFit fit(const Curve& curve, std::optional<FitBand> band = std::nullopt,
           FitMethod method = FitMethod::Minimax) {
    return fitSeriesRlc(curve.frequencies, curve.impedances, band, method);
}

void expectPart(const RlcFit& fit, const SeriesRlc& expected, double tolerance) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
    ASSERT_EQ(fit.error, "");
    EXPECT_NEAR(fit.capacitance, expected.capacitance, tolerance * expected.capacitance);
    EXPECT_NEAR(fit.inductance, expected.inductance, tolerance * expected.inductance);
    EXPECT_NEAR(fit.resistance, expected.resistance, tolerance * expected.resistance);
}

TEST(RlcFit, ExactDataGiveTheirPartAndItsSummary) {
    RlcFit result = fit(curveOf(part, logFrequencies(1e4, 1e10, 20)));
    expectPart(result, part, 1e-9);
    // 1 / (2 pi sqrt(L C)) with pi = 3.14159265358979.
    EXPECT_NEAR(result.resonantFrequency, 25164606.05, 0.01);
    // Six decades at 20 points each and the closing end make the 121 points.
    EXPECT_EQ(fitSummary(result), "C = 0.1 uF, ESL = 0.4 nH, ESR = 0.015 ohm, self-resonance "
                                  "25.1646 MHz, largest deviation 0.00 dB over 121 points from "
                                  "10000 to 1e+10 Hz");
}

TEST(RlcFit, RidesOverMildRippleOfMeasuredData) {
    Curve curve = curveOf(part, logFrequencies(1e5, 6e9, 40));
    for (size_t i = 0; i < curve.impedances.size(); ++i) {
        // A real factor changes |Z| but not the phase. At most 3 % is 20 log10(1.03) = 0.26 dB,
        // which leaves room below the 0.5 dB checked further down.
        curve.impedances[i] *= 1 + 0.03 * std::sin(1.7 * static_cast<double>(i));
    }
    RlcFit result = fit(curve);
    expectPart(result, part, 0.03);
    EXPECT_LT(result.largestDeviationDb, 0.5);
    EXPECT_FALSE(result.poorFit);
}

// Above 300 MHz the data follow four times the inductance: one R-L-C cannot
// follow both, but the band below it is one part.
TEST(RlcFit, WarnsAboveThreeDecibelsAndAFitBandLeavesTheRestOut) {
    Curve curve = curveOf(part, logFrequencies(1e5, 1e10, 20));
    const SeriesRlc above{part.capacitance, 4 * part.inductance, part.resistance};
    for (size_t i = 0; i < curve.frequencies.size(); ++i) {
        if (curve.frequencies[i] > 3e8) {
            curve.impedances[i] = seriesRlcImpedance(above, curve.frequencies[i]);
        }
    }
    RlcFit whole = fit(curve, std::nullopt, FitMethod::LeastSquares);
    ASSERT_EQ(whole.error, "");
    EXPECT_GT(whole.largestDeviationDb, 3);
    EXPECT_TRUE(whole.poorFit);
    // rfind from position 0 can match only at the start, so this checks how the warning begins.
    // Least squares can say only how far its own fit is off; minimax, which seeks the least
    // possible deviation, may say that no single R-L-C comes within 3 dB.
    EXPECT_EQ(whole.warning.rfind("warning: the R-L-C model differs from the data by up to ", 0),
              0u)
        << whole.warning;
    // A fourfold step in |Z| is met halfway at best: 20 log10(4) / 2 = 6.02 dB
    // far above resonance, a little more (6.04 dB) just above the step where
    // the capacitance still lowers the smaller reactance more.
    RlcFit minimax = fit(curve);
    ASSERT_EQ(minimax.error, "");
    EXPECT_GT(minimax.leastDeviationDb, 6.0206);
    EXPECT_LT(minimax.leastDeviationDb, 6.045);
    EXPECT_TRUE(minimax.poorFit);
    EXPECT_EQ(minimax.warning.rfind("warning: no single series R-L-C describes this part within 3 "
                                    "dB here: the best differs from the data by up to ",
                                    0),
              0u)
        << minimax.warning;

    RlcFit banded = fit(curve, FitBand{1e5, 3e8});
    expectPart(banded, part, 1e-9);
    // log10(3e8 / 1e5) x 20 = 69.5, so points 0 to 69 lie in the band. The last is at 2.82e8 Hz,
    // and bandHighHz reports that point rather than the 3e8 asked for.
    EXPECT_EQ(banded.pointCount, 70u);
    EXPECT_EQ(banded.bandLowHz, 1e5);
    EXPECT_LT(banded.bandHighHz, 3e8);
    EXPECT_FALSE(banded.poorFit);
    EXPECT_EQ(banded.warning, "");
}

TEST(RlcFit, LargestDeviationIsFoundWhereTheDataLeaveTheModel) {
    Curve curve = curveOf(part, logFrequencies(1e5, 1e10, 20));
    const size_t bumped = 80; // 1e9 Hz
    curve.impedances[bumped] *= 2;
    RlcFit result = fit(curve, std::nullopt, FitMethod::LeastSquares);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.largestDeviationFrequency, curve.frequencies[bumped]);
    EXPECT_GT(result.largestDeviationDb, 5.5);  // 20 log10(2) = 6.02, less what the fit
    EXPECT_LT(result.largestDeviationDb, 6.03); // shifts toward the one point
    EXPECT_NE(result.warning.find("(at 1000 MHz)"), std::string::npos) << result.warning;

    // The minimax fit meets the one point halfway, 20 log10(2) / 2 = 3.0103 dB,
    // and the phase may take the tie margin on top.
    RlcFit minimax = fit(curve);
    ASSERT_EQ(minimax.error, "");
    EXPECT_NEAR(minimax.leastDeviationDb, 3.0103, 0.002);
    EXPECT_GE(minimax.largestDeviationDb, minimax.leastDeviationDb);
    EXPECT_LE(minimax.largestDeviationDb, minimax.leastDeviationDb + tieMarginDb + 1e-9);
    EXPECT_TRUE(minimax.poorFit);
}

TEST(RlcFit, PointsAtZeroHertzAreLeftOutOfTheWholeBand) {
    Curve curve = curveOf(part, logFrequencies(1e5, 1e10, 10));
    curve.frequencies.insert(curve.frequencies.begin(), 0);
    // If this point counted, its 1e6 ohm would pull the fit away and the count would be 52. Five
    // decades at 10 points plus the end give 51.
    curve.impedances.insert(curve.impedances.begin(), Complex(1e6, 0));
    RlcFit result = fit(curve);
    expectPart(result, part, 1e-9);
    EXPECT_EQ(result.pointCount, 51u);
}

TEST(RlcFit, OrderOfThePointsDoesNotMatter) {
    Curve curve = curveOf(part, logFrequencies(1e5, 1e10, 10));
    std::reverse(curve.frequencies.begin(), curve.frequencies.end());
    std::reverse(curve.impedances.begin(), curve.impedances.end());
    RlcFit result = fit(curve);
    expectPart(result, part, 1e-9);
    // The band ends must be the lowest and highest frequency, not the first and last point given.
    EXPECT_EQ(result.bandLowHz, 1e5);
    EXPECT_EQ(result.bandHighHz, 1e10);
}

TEST(RlcFit, RefusesWhatCannotBeFitted) {
    struct Case {
        const char* name;
        Curve curve;
        std::optional<FitBand> band;
        const char* reason;
    };
    Curve withZero = curveOf(part, logFrequencies(1e5, 1e10, 10));
    // A magnitude of 0 has no value in decibels, so a single such point must refuse the fit.
    withZero.impedances[7] = 0;
    Curve unpaired = curveOf(part, logFrequencies(1e5, 1e10, 10));
    unpaired.impedances.pop_back();
    // In "FewInBand" the grid has points at 19.95, 25.1, 31.6 and 39.8 MHz; the first falls just
    // below 20 MHz, which leaves 3. The two one-sided cases stay below or above the resonance at
    // 25 MHz, where the data cannot fix both L and C.
    const Case cases[] = {
        {"FourPoints", curveOf(part, {1e6, 1e7, 1e8, 1e9}), std::nullopt,
         "4 frequency points above 0 Hz in the data; the fit needs at least 5"},
        {"FewInBand", curveOf(part, logFrequencies(1e5, 1e10, 10)), FitBand{2e7, 4e7},
         "3 frequency points above 0 Hz from 2e+07 Hz to 4e+07 Hz; the fit needs at least 5"},
        {"OnlyCapacitive", curveOf(part, logFrequencies(1e5, 1e7, 10)), std::nullopt,
         "no inductive region in the data"},
        {"OnlyInductive", curveOf(part, logFrequencies(1e5, 1e10, 10)), FitBand{1e8, 1e10},
         "no capacitive region from 1e+08 Hz to 1e+10 Hz"},
        {"ZeroImpedance", withZero, std::nullopt, "the impedance is 0"},
        {"BandReversed", curveOf(part, logFrequencies(1e5, 1e10, 10)), FitBand{1e9, 1e6},
         "0 < F1 < F2"},
        {"BandFromZero", curveOf(part, logFrequencies(1e5, 1e10, 10)), FitBand{0, 1e9},
         "0 < F1 < F2"},
        {"Unpaired", unpaired, std::nullopt, "do not pair up"},
    };
    for (const Case& c : cases) {
        RlcFit result = fit(c.curve, c.band);
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << c.name << ": " << result.error;
        // A refused fit must not carry a capacitance that could be taken for a result.
        EXPECT_EQ(result.capacitance, 0) << c.name;
    }
}

} // namespace
} // namespace bypass
