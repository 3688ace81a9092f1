/*
 * Checks the texts that sum up several curves at once: one of compliance lines alone, the other
 * with each curve's peak analysis as well. Curves come from real sweeps, while compliance results
 * are put in by hand, so the expected wording does not hang on a compliance calculation.
 */
#include "engine/analysis/anti_resonance.h"
#include "graph/curve_reports.h"
#include "tests/graph/drawn_curves.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

using graph_test::curveOf;
using graph_test::oneCapacitor;

ComplianceResult meets() {
    return {0.1, 1e6, 1e9, 3001, {}};
}

// Each band holds its two ends, the frequency of the worst point, the impedance there and its
// excess in dB over the target: 20 log10(0.5 / 0.01) = 33.98 and 20 log10(0.02 / 0.01) = 6.02.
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
    // The second curve keeps no compliance, so no line for Red may appear between Black and Blue.
    curves[0].run.compliance = meets();
    curves[2].run.compliance = twoBands();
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
    curves[0].run.compliance = meets();
    const DrawnCurve& pair = curves[0];
    const AntiResonanceAnalysis pairAnalysis = analyseAntiResonances(
        pair.run.bank, pair.run.valueCount, pair.run.range, pair.run.turningPoints);
    ASSERT_EQ(pairAnalysis.peaks.size(), 1u);
    const DrawnCurve& one = curves[1];
    const std::string oneAnalysis = antiResonanceText(analyseAntiResonances(
        one.run.bank, one.run.valueCount, one.run.range, one.run.turningPoints));
    // A blank line parts the curves, with none before the first. The second has no target, so its
    // analysis follows its label directly.
    EXPECT_EQ(curvesAnalysisText(curves), "Black (pair.txt)\n"
                                          "Meets the target of 0.1 ohm from 1 to 1000 MHz\n" +
                                              antiResonanceText(pairAnalysis) +
                                              "\nRed (one.txt)\n" + oneAnalysis);
    EXPECT_EQ(oneAnalysis, "No anti-resonance: the impedance has no maximum in the swept range\n");
    EXPECT_EQ(curvesAnalysisText({}), "");
}

} // namespace
} // namespace bypass
