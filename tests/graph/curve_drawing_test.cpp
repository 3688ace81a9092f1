#include "engine/bank/internal_bank.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/worker_pool.h"
#include "graph/canvas_graph_output.h"
#include "graph/curve_drawing.h"
#include "graph/graph_canvases.h"
#include "graph/graph_drawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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

int differingPixels(const QImage& drawn, const QImage& expected) {
    if (drawn.size() != expected.size()) {
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            differing += drawn.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

// Pens compare as places: two pens that are not numbers are at the same place.
void expectSamePen(const Canvas& got, const Canvas& expected) {
    EXPECT_TRUE(got.penX() == expected.penX() ||
                (std::isnan(got.penX()) && std::isnan(expected.penX())));
    EXPECT_TRUE(got.penY() == expected.penY() ||
                (std::isnan(got.penY()) && std::isnan(expected.penY())));
}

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
    EXPECT_EQ(differingPixels(perColumn.graph.image(), perPoint.graph.image()), 0);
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

// ---- Magnitudes that are not ordinary numbers ----

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// An impedance in the middle of the pixel row `row` rows below that of 0.01 ohm.
double impedanceRowsBelow(int row) {
    return 0.01 * std::pow(10.0, -row * (1440.0 / canvasDotsPerInch) / (5200.0 / 7));
}

struct OddCase {
    const char* name;
    std::function<double(int)> impedance; // of the point's index
    bool penNotANumber;                   // the curve begins at a point with no place
};

class OddMagnitudes : public testing::TestWithParam<OddCase> {};

// Points with no place (NaN, negative), infinities and zero, which map far
// off the canvas, a few pixel columns wide and dense: the columns must still
// draw what one segment per point draws, however the points are handed over.
TEST_P(OddMagnitudes, DrawTheSamePixelsAsOneSegmentPerPoint) {
    const OddCase& c = GetParam();
    std::vector<double> frequencies, impedances;
    for (int i = 0; i < 900; ++i) {
        frequencies.push_back(1e6 * (1 + 0.05 * i / 900)); // about seven pixel columns
        impedances.push_back(c.impedance(i));
    }
    const int total = static_cast<int>(frequencies.size());
    for (const int blockSize : {1 << 30, 7, 2, 1}) {
        SCOPED_TRACE(blockSize);
        GraphCanvases perPoint;
        GraphCanvases perColumn;
        for (GraphCanvases* canvases : {&perPoint, &perColumn}) {
            drawgraphframe(canvases->frame, canvases->graph, canvases->legend, 3, "odd.txt");
            beginCurve(canvases->frame, canvases->graph, 1e6, c.penNotANumber ? notANumber : 0.02);
        }
        for (int i = 0; i < total; ++i) {
            extendCurve(perPoint.frame, perPoint.graph, frequencies[i], impedances[i]);
        }
        for (int first = 0; first < total; first += blockSize) {
            extendCurvePoints(perColumn.frame, perColumn.graph, &frequencies[first],
                              &impedances[first], std::min(blockSize, total - first));
        }
        expectSamePen(perColumn.graph, perPoint.graph);
        EXPECT_EQ(differingPixels(perColumn.graph.image(), perPoint.graph.image()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Points, OddMagnitudes,
    testing::Values(
        OddCase{"EveryOtherNotANumber",
                [](int i) { return i % 2 != 0 ? notANumber : 0.01 * (1 + i % 7); }, false},
        // pairs between gaps: separate extents in one column, touching or not
        OddCase{"PairsBetweenGaps",
                [](int i) { return i % 3 == 2 ? notANumber : 0.001 * (1 + (i * 37) % 11); }, false},
        OddCase{"PairsBetweenGapsFromAPenWithNoPlace",
                [](int i) { return i % 3 == 2 ? -1.0 : 0.001 * (1 + (i * 37) % 11); }, true},
        // pairs on one row each between gaps, rows 0, 1, 3, 6 again and again:
        // extents that touch, and extents one and two rows apart
        OddCase{"ExtentsNearEachOtherBetweenGaps",
                [](int i) {
                    const int rows[] = {0, 1, 3, 6};
                    return i % 3 == 2 ? notANumber : impedanceRowsBelow(rows[(i / 3) % 4]);
                },
                false},
        // a lone first point that the pen cannot join, a gap, then pairs on
        // the next row down
        OddCase{"LonePointAfterAPenWithNoPlace",
                [](int i) {
                    return i == 0   ? impedanceRowsBelow(0)
                           : i == 1 ? notANumber
                                    : (i % 3 == 1 ? notANumber : impedanceRowsBelow(1));
                },
                true},
        OddCase{"InfinitiesAndZeros",
                [](int i) { return i % 50 == 0    ? infinity
                                   : i % 50 == 25 ? 0.0
                                                  : 0.01 + 1e-5 * i; },
                false},
        OddCase{"LongGapsAndASingleOne",
                [](int i) {
                    return (i >= 100 && i < 180) || i == 300 || i == 301 || i < 4
                               ? notANumber
                               : 0.03 * (1 + std::sin(i / 40.0));
                },
                false},
        OddCase{"OnlyGaps", [](int) { return notANumber; }, false}),
    [](const testing::TestParamInfo<OddCase>& info) { return info.param.name; });

// ---- The curve condensed on a sweep's workers ----

// The sweep's outlets connected to the graph as the runs connect them.
struct GraphOutlets : SweepOutlets {
    explicit GraphOutlets(GraphOutput& output) : graph(output) {}
    GraphOutput& graph;
    void curveStart(double f, double z) override { graph.beginCurve(f, z); }
    void curvePoint(double f, double z) override { graph.extendCurve(f, z); }
    void curvePoints(const double* f, const double* z, int count) override {
        graph.extendCurvePoints(f, z, count);
    }
    std::unique_ptr<CurveReduction> newCurveReduction() override {
        return graph.newCurveReduction();
    }
    void curvePiece(const CurveReduction& reduction, int piece) override {
        graph.extendCurvePiece(reduction, piece);
    }
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}
};

struct PooledCase {
    const char* name;
    double values;
    SweepRange range;
    std::function<void(CapacitorBank&)> build;
};

class PooledCurve : public testing::TestWithParam<PooledCase> {};

TEST_P(PooledCurve, DrawsTheSamePixelsAsOneSegmentPerPoint) {
    const PooledCase& c = GetParam();
    auto bank = std::make_unique<CapacitorBank>();
    c.build(*bank);
    CurveSamples curve;
    sweepImpedance(*bank, c.values, c.range, curve);
    GraphCanvases perPoint;
    drawgraphframe(perPoint.frame, perPoint.graph, perPoint.legend, 4, "pooled.txt");
    beginCurve(perPoint.frame, perPoint.graph, curve.frequencies[0], curve.impedances[0]);
    for (size_t i = 0; i < curve.frequencies.size(); ++i) {
        extendCurve(perPoint.frame, perPoint.graph, curve.frequencies[i], curve.impedances[i]);
    }

    WorkerPool pool(5);
    for (const int blockSize : {0, 997}) {
        SCOPED_TRACE(blockSize);
        GraphCanvases canvases;
        CanvasGraphOutput output(canvases);
        output.drawgraphframe(4, "pooled.txt");
        GraphOutlets outlets(output);
        ASSERT_TRUE(sweepImpedance(*bank, c.values, c.range, outlets, {&pool, blockSize}));
        EXPECT_EQ(canvases.graph.penX(), perPoint.graph.penX());
        EXPECT_EQ(canvases.graph.penY(), perPoint.graph.penY());
        EXPECT_EQ(differingPixels(canvases.graph.image(), perPoint.graph.image()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sweeps, PooledCurve,
    testing::Values(PooledCase{"FiveDecades",
                               3,
                               {5, 10, 0.0001},
                               [](CapacitorBank& bank) { buildInternalBank(bank, 3, 2, 0.05); }},
                    PooledCase{
                        "SteepResonances",
                        12,
                        {6, 8, 0.00001},
                        [](CapacitorBank& bank) { buildInternalBank(bank, 12, 1, 0.00002); }},
                    // magnitudes that become infinite and are drawn far above the canvas
                    PooledCase{"InfiniteMagnitudes",
                               1,
                               {8, 10, 0.0001},
                               [](CapacitorBank& bank) {
                                   bank.capacitance[1] = 1e-9;
                                   bank.inductance[1] = 1e-9;
                                   bank.resistance[1] = 0.01;
                                   bank.count[1] = 6e-162;
                               }}),
    [](const testing::TestParamInfo<PooledCase>& info) { return info.param.name; });

} // namespace
} // namespace bypass
