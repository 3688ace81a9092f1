#include "curve_drawing.h"
#include "graph_canvases.h"
#include "graph_drawing.h"
#include "internal_bank.h"
#include "sweep.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace bypass {
namespace {

struct CurveSamples : SweepOutlets {
    std::vector<double> frequencies, impedances;
    void curveStart(double, double) override {}
    void curvePoint(double f, double z) override {
        frequencies.push_back(f);
        impedances.push_back(z);
    }
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}
};

CurveSamples sweptCurve(double n, double m, double r, const SweepRange& range) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, n, m, r);
    CurveSamples samples;
    sweepImpedance(*bank, n, range, samples);
    return samples;
}

struct DenseCase {
    const char* name;
    double n, m, r;
    SweepRange range;
    int blockSize; // points handed over at once
};

class DenseCurve : public testing::TestWithParam<DenseCase> {};

// The column-at-a-time drawing must give exactly the picture of one segment
// per point, wherever the blocks of points begin and end.
TEST_P(DenseCurve, DrawsTheSamePixelsAsOneSegmentPerPoint) {
    const DenseCase& c = GetParam();
    const CurveSamples curve = sweptCurve(c.n, c.m, c.r, c.range);
    ASSERT_GT(curve.frequencies.size(), 1000u);

    GraphCanvases perPoint;
    GraphCanvases perColumn;
    for (GraphCanvases* canvases : {&perPoint, &perColumn}) {
        drawgraphframe(canvases->frame, canvases->graph, canvases->legend, 2, "dense.txt");
        beginCurve(canvases->frame, canvases->graph, curve.frequencies[0], curve.impedances[0]);
    }
    for (size_t i = 0; i < curve.frequencies.size(); ++i) {
        extendCurve(perPoint.frame, perPoint.graph, curve.frequencies[i], curve.impedances[i]);
    }
    const int total = static_cast<int>(curve.frequencies.size());
    for (int first = 0; first < total; first += c.blockSize) {
        extendCurvePoints(perColumn.frame, perColumn.graph, &curve.frequencies[first],
                          &curve.impedances[first], std::min(c.blockSize, total - first));
    }
    EXPECT_EQ(perColumn.graph.penX(), perPoint.graph.penX());
    EXPECT_EQ(perColumn.graph.penY(), perPoint.graph.penY());
    const QImage expected = perPoint.graph.image();
    const QImage drawn = perColumn.graph.image();
    ASSERT_EQ(drawn.size(), expected.size());
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, DenseCurve,
    testing::Values(
        // five decades with their seams, handed over in one block and in odd ones
        DenseCase{"FiveDecades", 3, 2, 0.05, {5, 10, 0.0001}, 1 << 30},
        DenseCase{"FiveDecadesOddBlocks", 3, 2, 0.05, {5, 10, 0.0001}, 4099},
        // very low resistance: resonances a few points wide and steep
        DenseCase{"SteepResonances", 12, 1, 0.00002, {6, 9, 0.00001}, 65536},
        // two points per block: every block starts in the middle of a column
        DenseCase{"TinyBlocks", 2, 1, 0.01, {8, 9, 0.0001}, 2}),
    [](const testing::TestParamInfo<DenseCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
