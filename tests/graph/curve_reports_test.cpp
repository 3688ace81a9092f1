#include "anti_resonance.h"
#include "curve_reports.h"
#include "drawn_curves.h"
#include "worker_pool.h"

#include <gtest/gtest.h>

#include <complex>

namespace bypass {
namespace {

using graph_test::curveOf;
using graph_test::oneCapacitor;

ComplianceResult meets() {
    return {0.1, 1e6, 1e9, 3001, {}};
}

ComplianceResult twoBands() {
    return {0.01,
            1e6,
            1e9,
            3001,
            {{1e6, 2e6, 1e6, 0.5, 33.979400086720375}, {5e8, 1e9, 1e9, 0.02, 6.0205999132796}}};
}

TEST(ComplianceSummary, PutsEachCurvesLabelBeforeEveryLineOfItsCompliance) {
    std::vector<DrawnCurve> curves{curveOf({oneCapacitor}, 1, "run1.txt"),
                                   curveOf({oneCapacitor}, 2, "/tmp/run2.txt"),
                                   curveOf({oneCapacitor}, 3, "run3.txt")};
    EXPECT_EQ(complianceSummary(curves), ""); // no run had a target
    curves[0].compliance = meets();
    curves[2].compliance = twoBands();
    EXPECT_EQ(complianceSummary(curves),
              "Black (run1.txt): Meets the target of 0.1 ohm from 1 to 1000 MHz\n"
              "Blue (run3.txt): Exceeds the target of 0.01 ohm from 1 to 2 MHz, worst 0.5 ohm "
              "(+33.98 dB) at 1 MHz\n"
              "Blue (run3.txt): Exceeds the target of 0.01 ohm from 500 to 1000 MHz, worst 0.02 "
              "ohm (+6.02 dB) at 1000 MHz\n");
}

TEST(CurvesAnalysisText, GivesEachCurveItsLabelComplianceAndPeakAnalysis) {
    // Two values whose self-resonances (5.03 and 50.3 MHz) bracket one Max.
    const std::vector<graph_test::SeriesRlc> twoValues{{1, 1e-7, 1e-8, 0.01},
                                                       {1, 1e-9, 1e-8, 0.01}};
    std::vector<DrawnCurve> curves{curveOf(twoValues, 1, "pair.txt"),
                                   curveOf({oneCapacitor}, 2, "one.txt")};
    curves[0].compliance = meets();
    const DrawnCurve& pair = curves[0];
    const AntiResonanceAnalysis pairAnalysis =
        analyseAntiResonances(pair.bank, pair.valueCount, pair.range, pair.turningPoints);
    ASSERT_EQ(pairAnalysis.peaks.size(), 1u);
    const DrawnCurve& one = curves[1];
    const std::string oneAnalysis = antiResonanceText(
        analyseAntiResonances(one.bank, one.valueCount, one.range, one.turningPoints));
    EXPECT_EQ(curvesAnalysisText(curves), "Black (pair.txt)\n"
                                          "Meets the target of 0.1 ohm from 1 to 1000 MHz\n" +
                                              antiResonanceText(pairAnalysis) +
                                              "\nRed (one.txt)\n" + oneAnalysis);
    EXPECT_EQ(oneAnalysis, "No anti-resonance: the impedance has no maximum in the swept range\n");
    EXPECT_EQ(curvesAnalysisText({}), "");
}

// A single capacitor against a target between its minimum and its |Z| at
// the range's ends: it exceeds the target below and above its resonance,
// and each band ends where the exact |Z| crosses the target.
TEST(SweptCompliance, FindsTheBandsOfOneCapacitorOnAnyNumberOfWorkers) {
    const DrawnCurve curve = graph_test::curveOf({graph_test::oneCapacitor}, 1, "run1.txt");
    const double target = 0.05;
    auto magnitude = [&](double hertz) {
        return static_cast<double>(
            std::abs(graph_test::seriesRlcImpedance(graph_test::oneCapacitor, hertz)));
    };
    ASSERT_GT(magnitude(1e6), target);
    ASSERT_GT(magnitude(1e9), target);
    const ComplianceResult alone =
        sweptCompliance(curve.bank, curve.valueCount, curve.range, target);
    WorkerPool pool(4);
    const ComplianceResult pooled =
        sweptCompliance(curve.bank, curve.valueCount, curve.range, target, &pool);

    ASSERT_EQ(alone.bands.size(), 2u);
    EXPECT_EQ(alone.bands[0].fromHz, 1e6);
    EXPECT_EQ(alone.bands[0].worstFrequencyHz, 1e6);
    EXPECT_GT(alone.bands[1].toHz, 0.9999e9); // the last point swept
    EXPECT_GT(magnitude(alone.bands[0].toHz), target);
    EXPECT_LT(magnitude(alone.bands[0].toHz * 1.0002), target);
    EXPECT_LT(magnitude(alone.bands[1].fromHz / 1.0002), target);
    EXPECT_GT(magnitude(alone.bands[1].fromHz), target);
    ASSERT_EQ(pooled.bands.size(), alone.bands.size());
    for (size_t i = 0; i < alone.bands.size(); ++i) {
        EXPECT_EQ(pooled.bands[i].fromHz, alone.bands[i].fromHz);
        EXPECT_EQ(pooled.bands[i].toHz, alone.bands[i].toHz);
        EXPECT_EQ(pooled.bands[i].worstMagnitudeOhms, alone.bands[i].worstMagnitudeOhms);
    }
    EXPECT_EQ(pooled.pointsChecked, alone.pointsChecked);
}

} // namespace
} // namespace bypass
