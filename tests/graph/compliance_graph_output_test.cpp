// The curve checked against a target as it is drawn gives what a check of the
// sweep's own points gives, however the points reach the graph, and draws
// exactly what the graph alone would.
#include "engine/run/compliance_graph_output.h"
#include "engine/sweep/worker_pool.h"
#include "graph/canvas_graph_output.h"
#include "graph/graph_canvases.h"
#include "tests/graph/drawn_curves.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace bypass {
namespace {

// The sweep's outlets connected to a graph as a run connects them.
class ToGraph : public SweepOutlets {
  public:
    // The graph is held by reference and not owned, so it must outlive this object.
    explicit ToGraph(GraphOutput& graph) : graph_(graph) {}
    void curveStart(double f, double m) override { graph_.beginCurve(f, m); }
    void curvePoint(double f, double m) override { graph_.extendCurve(f, m); }
    void curvePoints(const double* f, const double* m, int count) override {
        graph_.extendCurvePoints(f, m, count);
    }
    // The graph itself supplies the reduction and later gets it back in curvePiece, so whether and
    // how the curve is condensed is up to the graph behind this outlet.
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return graph_.newCurveReduction();
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        graph_.extendCurvePiece(reduction, piece);
    }
    // Turning points are dropped: neither the drawing nor the comparison below takes anything from
    // them.
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>& f) override { graph_.markResonances(f); }

  private:
    GraphOutput& graph_;
};

// A graph that takes every point one by one (it condenses nothing).
class PlainGraph : public GraphOutput {
  public:
    void drawgraphframe(int, const std::string&) override {}
    void beginCurve(double, double) override {}
    // Only points arriving here are counted, not the one given to beginCurve. Blocks of points are
    // not overridden in this class, so the total checked below is right only if a block's points
    // are handed on one by one.
    void extendCurve(double, double) override { ++points; }
    void markResonances(const std::vector<double>&) override {}
    void drawTargetLine(double) override {}
    long long points = 0;
};

struct CheckCase {
    const char* name;
    double targetOhms;
    bool condensed; // the graph condenses the curve on the workers
    unsigned workers;
    int pointsPerBlock;
    size_t bands; // as the sweep's own check finds them
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the same one as
// CheckCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

class ComplianceGraphOutputTest : public testing::TestWithParam<CheckCase> {};

// One curve is swept up to three times over the same range: straight into a compliance check as
// the reference, through the checked graph, and, when condensed, into a graph without a check.
TEST_P(ComplianceGraphOutputTest, GivesTheSweepsOwnComplianceAndDrawsTheSame) {
    const CheckCase& c = GetParam();
    // Two values: Mins at their resonances, a Max between, several crossings.
    const DrawnCurve curve =
        graph_test::curveOf({{1, 1e-6, 2e-9, 0.01}, {2, 1e-8, 5e-10, 0.02}}, 1, "run1.txt", 5, 10);
    const SweepRange range = curve.run.range;
    TargetComplianceOutlet reference(c.targetOhms, range);
    sweepImpedance(curve.run.bank, curve.run.valueCount, range, reference);

    // One worker means no pool at all, and the sweep gets a null pointer. The options hold only
    // the bare pointer, so the pool must live until the last sweep is done.
    std::unique_ptr<WorkerPool> pool =
        c.workers > 1 ? std::make_unique<WorkerPool>(c.workers) : nullptr;
    SweepOptions options;
    options.pool = pool.get();
    options.pointsPerBlock = c.pointsPerBlock;
    GraphCanvases alone;
    GraphCanvases checked;
    CanvasGraphOutput aloneOutput(alone);
    CanvasGraphOutput checkedCanvas(checked);
    PlainGraph plain;
    // The two graphs are unrelated types apart from their base, so one side needs the cast for the
    // conditional to have a type.
    ComplianceGraphOutput output(c.condensed ? static_cast<GraphOutput&>(checkedCanvas) : plain);
    // The target must be set before the sweep; a graph that was never asked to check reports no
    // compliance.
    output.checkAgainst(c.targetOhms, range);
    ToGraph toChecked(output);
    sweepImpedance(curve.run.bank, curve.run.valueCount, range, toChecked, options);

    const ComplianceResult expected = reference.result();
    // This guards the case itself: if the curve no longer gave the listed number of bands, the
    // comparison would cover less than the case's name says.
    ASSERT_EQ(expected.bands.size(), c.bands);
    const std::optional<ComplianceResult> got = output.compliance();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->pointsChecked, expected.pointsChecked);
    EXPECT_EQ(got->targetOhms, expected.targetOhms);
    ASSERT_EQ(got->bands.size(), expected.bands.size());
    for (size_t i = 0; i < expected.bands.size(); ++i) {
        SCOPED_TRACE(i);
        // The doubles are compared without tolerance, as the check must see the sweep's very
        // points and not condensed or rounded ones.
        EXPECT_EQ(got->bands[i].fromHz, expected.bands[i].fromHz);
        EXPECT_EQ(got->bands[i].toHz, expected.bands[i].toHz);
        EXPECT_EQ(got->bands[i].worstFrequencyHz, expected.bands[i].worstFrequencyHz);
        EXPECT_EQ(got->bands[i].worstMagnitudeOhms, expected.bands[i].worstMagnitudeOhms);
        EXPECT_EQ(got->bands[i].worstMarginDb, expected.bands[i].worstMarginDb);
    }
    EXPECT_EQ(complianceText(*got), complianceText(expected));

    if (c.condensed) {
        // The same options give both graphs the same blocks and workers, so the pictures can be
        // required to match pixel for pixel.
        ToGraph toAlone(aloneOutput);
        sweepImpedance(curve.run.bank, curve.run.valueCount, range, toAlone, options);
        EXPECT_TRUE(checked.graph.image() == alone.graph.image());
    } else {
        EXPECT_EQ(plain.points, sweepPointCount(range) + 1); // and the one past the last
    }
}

// Blocks of 997, 1000 and 1009 points put the seams between blocks in different places, and the
// bands may not depend on them. A target of 1e-9 ohm is exceeded throughout, which makes one band,
// while 1e6 ohm is never reached and gives none.
INSTANTIATE_TEST_SUITE_P(
    Targets, ComplianceGraphOutputTest,
    testing::Values(CheckCase{"ManyBandsCondensedOnWorkers", 0.01, true, 4, 997, 3},
                    CheckCase{"ManyBandsCondensedOnTheCallingThread", 0.01, true, 1, 1000, 3},
                    CheckCase{"ManyBandsPointByPoint", 0.01, false, 4, 1009, 3},
                    CheckCase{"ExceededEverywhere", 1e-9, true, 4, 0, 1},
                    CheckCase{"MetEverywhere", 1e6, true, 4, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a target the points must still pass through to the graph behind.
TEST(ComplianceGraphOutput, ChecksNothingUntilAsked) {
    PlainGraph plain;
    ComplianceGraphOutput output(plain);
    output.extendCurve(1e6, 1);
    EXPECT_FALSE(output.compliance().has_value());
    EXPECT_EQ(plain.points, 1);
}

} // namespace
} // namespace bypass
