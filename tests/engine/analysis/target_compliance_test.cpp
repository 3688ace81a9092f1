#include "engine/analysis/target_compliance.h"
#include "tests/engine/sweep_recording.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

using testing_support::bankOf;

// One series R-L-C: |Z| = sqrt(R^2 + X^2) with X = wL - 1/(wC). |Z| = T where
// X = -+sqrt(T^2 - R^2), that is L w^2 -+ sqrt(T^2 - R^2) w - 1/C = 0:
// w = (-+X + sqrt(X^2 + 4L/C)) / (2L) with X = sqrt(T^2 - R^2).
double crossingHz(double c, double l, double r, double target, bool above) {
    const double x = std::sqrt(target * target - r * r);
    const double w = ((above ? x : -x) + std::sqrt(x * x + 4 * l / c)) / (2 * l);
    return w / (2 * pi);
}

double seriesMagnitude(double f, double c, double l, double r) {
    const double w = f * 2 * pi;
    return std::hypot(r, w * l - 1 / (w * c));
}

TEST(TargetCompliance, OneCapacitorExceedsAtBothEndsOfTheBand) {
    // 0.1 uF, 10 nH, 0.01 ohm from 1 MHz to 100 MHz: |Z| falls from 1.53 ohm to
    // 0.01 ohm at 5.03 MHz and rises to 6.27 ohm; a target of 0.5 ohm lies
    // between, crossed at 2.44 MHz and 10.4 MHz.
    const double c = 1e-7, l = 1e-8, r = 0.01, target = 0.5;
    auto bank = bankOf({{1, c, l, r}});
    const SweepRange range{6, 8, 0.0001};
    TargetComplianceOutlet outlet(target, range);
    ASSERT_TRUE(sweepImpedance(*bank, 1, range, outlet));
    const ComplianceResult result = outlet.result();

    EXPECT_FALSE(result.meetsTarget());
    EXPECT_EQ(result.fromHz, 1e6);
    EXPECT_EQ(result.toHz, 1e8);
    EXPECT_EQ(result.pointsChecked, sweepPointCount(range)); // not the extra point past the end
    ASSERT_EQ(result.bands.size(), 2u);

    const ComplianceBand& low = result.bands[0];
    const ComplianceBand& high = result.bands[1];
    const double f1 = crossingHz(c, l, r, target, false);
    const double f2 = crossingHz(c, l, r, target, true);
    // Band edges are the last and first sweep points above the target: within
    // one step (100 Hz in the first decade, 1 kHz in the second) of the crossing.
    EXPECT_EQ(low.fromHz, 1e6);
    EXPECT_LT(low.toHz, f1);
    EXPECT_GE(low.toHz + 100 * (1 + 1e-9), f1);
    EXPECT_GT(high.fromHz, f2);
    EXPECT_LE(high.fromHz - 1000 * (1 + 1e-9), f2);
    EXPECT_LE(high.toHz, 1e8); // the sweep's last point
    EXPECT_GT(high.toHz, 1e8 - 1000 * (1 + 1e-9));

    // |Z| falls all through the low band and rises all through the high one.
    EXPECT_EQ(low.worstFrequencyHz, 1e6);
    EXPECT_EQ(high.worstFrequencyHz, high.toHz);
    for (const ComplianceBand* band : {&low, &high}) {
        const double expected = seriesMagnitude(band->worstFrequencyHz, c, l, r);
        EXPECT_NEAR(band->worstMagnitudeOhms, expected, 1e-12 * expected);
        EXPECT_NEAR(band->worstMarginDb, 20 * std::log10(expected / target), 1e-9);
    }
    EXPECT_NEAR(low.worstMarginDb, 9.70, 0.01); // 20 log10(1.5287 / 0.5)
}

TEST(TargetCompliance, MeetsATargetAboveTheWholeCurve) {
    auto bank = bankOf({{1, 1e-7, 1e-8, 0.01}});
    const SweepRange range{6, 8, 0.001};
    TargetComplianceOutlet outlet(10, range); // the curve peaks at 6.27 ohm at 100 MHz
    sweepImpedance(*bank, 1, range, outlet);
    const ComplianceResult result = outlet.result();
    EXPECT_TRUE(result.meetsTarget());
    EXPECT_EQ(result.pointsChecked, sweepPointCount(range));
    EXPECT_EQ(complianceText(result), "Meets the target of 10 ohm from 1 to 100 MHz\n");
}

struct Sequence {
    std::vector<double> magnitudes; // at 1, 2, 3, ... MHz
    double target;
    std::vector<std::array<double, 3>> bands; // from, to, worst frequency (MHz)
};

class CompliancePoints : public testing::TestWithParam<Sequence> {};

TEST_P(CompliancePoints, GiveTheBandsAboveTheTarget) {
    const Sequence& s = GetParam();
    TargetCompliance compliance(s.target, 1e6, 1e6 * static_cast<double>(s.magnitudes.size()));
    compliance.add(0.5e6, 100); // outside the range: left out
    for (size_t i = 0; i < s.magnitudes.size(); ++i) {
        compliance.add((static_cast<double>(i) + 1) * 1e6, s.magnitudes[i]);
    }
    compliance.add(1e6 * static_cast<double>(s.magnitudes.size() + 1), 100);
    const ComplianceResult result = compliance.result();
    EXPECT_EQ(result.pointsChecked, static_cast<long long>(s.magnitudes.size()));
    ASSERT_EQ(result.bands.size(), s.bands.size());
    for (size_t b = 0; b < s.bands.size(); ++b) {
        EXPECT_EQ(result.bands[b].fromHz, s.bands[b][0] * 1e6) << b;
        EXPECT_EQ(result.bands[b].toHz, s.bands[b][1] * 1e6) << b;
        EXPECT_EQ(result.bands[b].worstFrequencyHz, s.bands[b][2] * 1e6) << b;
    }
    EXPECT_EQ(result.meetsTarget(), s.bands.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, CompliancePoints,
                         testing::Values(
                             // equal to the target is not above it
                             Sequence{{1, 1, 1}, 1, {}},
                             // one band in the middle, worst at its highest point
                             Sequence{{0.5, 2, 3, 2, 0.5}, 1, {{2, 4, 3}}},
                             // open at both ends; the first of equal highest points is the worst
                             Sequence{{4, 4, 0.1, 0.2, 5, 5}, 1, {{1, 2, 1}, {5, 6, 5}}},
                             // a single point above
                             Sequence{{0.1, 1.5, 0.1}, 1, {{2, 2, 2}}}));

TEST(TargetCompliance, NothingCheckedIsNotMeetingTheTarget) {
    const ComplianceResult result = TargetCompliance(1, 1e6, 1e9).result();
    EXPECT_FALSE(result.meetsTarget());
    EXPECT_NE(complianceText(result).find("No impedance"), std::string::npos);
}

TEST(ComplianceText, NamesEachBandWithItsWorstPoint) {
    ComplianceResult result;
    result.targetOhms = 0.1;
    result.fromHz = 1e6;
    result.toHz = 1e9;
    result.pointsChecked = 3;
    result.bands = {{1e6, 2.5118864e6, 1e6, 3.16227766, 30.0},
                    {503.29212e6, 1e9, 777.7777777e6, 0.1234567, 1.8300981}};
    EXPECT_EQ(complianceText(result),
              "Exceeds the target of 0.1 ohm from 1 to 2.51189 MHz, worst 3.16228 ohm "
              "(+30.00 dB) at 1 MHz\n"
              "Exceeds the target of 0.1 ohm from 503.292 to 1000 MHz, worst 0.123457 ohm "
              "(+1.83 dB) at 777.778 MHz\n");
}

struct TargetCase {
    const char* text;
    double ohms;         // 0 when refused
    const char* message; // part of the refusal
};

class TargetImpedanceText : public testing::TestWithParam<TargetCase> {};

TEST_P(TargetImpedanceText, IsANumberAboveZero) {
    const TargetCase& c = GetParam();
    const TargetImpedance got = parseTargetImpedance(c.text);
    EXPECT_EQ(got.ohms, c.ohms) << c.text;
    if (c.ohms == 0) {
        EXPECT_NE(got.error.find(c.message), std::string::npos) << got.error;
    } else {
        EXPECT_EQ(got.error, "");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetImpedanceText,
    testing::Values(TargetCase{"0.1", 0.1, ""}, TargetCase{" 5e-3 ", 0.005, ""},
                    TargetCase{"1e6", 1e6, ""},
                    TargetCase{"", 0, "The target impedance is missing"},
                    TargetCase{"0.1ohm", 0, "\"0.1ohm\" is not a number"},
                    TargetCase{"0", 0, "must be above 0 ohm, not 0"},
                    TargetCase{"-2", 0, "must be above 0 ohm, not -2"},
                    TargetCase{"2e6", 0, "must be at most 1e+06 ohm, not 2e+06"},
                    TargetCase{"1e-999", 0, "is out of range"}));

} // namespace
} // namespace bypass
