// The contributors' curves over a run's range: the grid, and |Z| on it
// against each element's closed form.
#include "engine/sweep/contributor_curves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bypass {
namespace {

// A regulator, a lossy plane and 3 of one capacitor whose series resonance,
// 1 / (2 pi sqrt(L C)) with L = ESL + mounting, lies inside 10^5 .. 10^8 Hz.
struct Board {
    static constexpr double esr = 0.01, esl = 0.5e-9, mounting = 0.5e-9, capacitance = 1e-6;
    PowerNet net;
    CapacitorBank bank;
    Board() {
        net.vrm = VrmModel{2e-3, 5e-9, NetValueSource::Given, std::nullopt};
        PlaneModel plane;
        plane.capacitanceFarads = 4e-9;
        plane.lossTangent = 0.02;
        net.plane = plane;
        net.mountingInductanceHenries = mounting;
        bank.capacitance[1] = capacitance;
        bank.inductance[1] = esl;
        bank.resistance[1] = esr;
        bank.count[1] = 3;
        bank.resonantFrequency[1] = 1 / (2 * pi * std::sqrt(esl * capacitance));
    }
    static double resonanceHz() { return 1 / (2 * pi * std::sqrt((esl + mounting) * capacitance)); }
};

TEST(ContributorCurves, TheGridHoldsTheDecadesAndTheBanksResonance) {
    const Board board;
    const NetCircuit circuit = applyNet(board.net, board.bank, 1);
    const SweepRange range{5, 8, 0.001};
    const std::vector<SweepFrequency> grid = contributorFrequencies(circuit, range, 10);
    // 3 decades of 10 points, the last decade's end, and the resonance.
    ASSERT_EQ(grid.size(), 32U);
    EXPECT_EQ(grid.front().hertz(), 1e5);
    EXPECT_EQ(grid[10].hertz(), 1e6);
    EXPECT_EQ(grid[21].hertz(), 1e7);
    EXPECT_EQ(grid.back().hertz(), 1e8);
    bool resonanceFound = false;
    for (std::size_t i = 1; i < grid.size(); ++i) {
        EXPECT_LT(grid[i - 1].hertz(), grid[i].hertz());
        resonanceFound |= std::abs(grid[i].hertz() / Board::resonanceHz() - 1) < 1e-12;
    }
    EXPECT_TRUE(resonanceFound);
    // Between the ends a point lies a tenth of a decade above the last.
    EXPECT_NEAR(grid[1].hertz(), 1e5 * std::pow(10.0, 0.1), 1e-6);

    EXPECT_TRUE(contributorFrequencies(circuit, SweepRange{7, 7, 0.001}, 10).empty());
}

TEST(ContributorCurves, EachCurveIsItsElementsClosedForm) {
    const Board board;
    const NetCircuit circuit = applyNet(board.net, board.bank, 1);
    const ContributorCurves found = contributorCurves(circuit, SweepRange{5, 8, 0.001}, 50);
    ASSERT_EQ(found.curves.size(), 3U);
    EXPECT_EQ(found.curves[0].contributor, NetContributor::Vrm);
    EXPECT_EQ(found.curves[1].contributor, NetContributor::Plane);
    EXPECT_EQ(found.curves[2].contributor, NetContributor::Bank);
    double deepestBank = INFINITY;
    for (std::size_t i = 0; i < found.frequencies.size(); ++i) {
        const double f = found.frequencies[i].hertz();
        const double w = 2 * pi * f;
        const double vrm = std::sqrt(2e-3 * 2e-3 + (w * 5e-9) * (w * 5e-9));
        // |1 / (w C (tan d + j))| = 1 / (w C sqrt(1 + tan^2 d))
        const double plane = 1 / (w * 4e-9 * std::sqrt(1 + 0.02 * 0.02));
        const double x = w * (Board::esl + Board::mounting) - 1 / (w * Board::capacitance);
        const double bank = std::sqrt(Board::esr * Board::esr + x * x) / 3;
        ASSERT_EQ(found.curves[0].ohms.size(), found.frequencies.size());
        EXPECT_NEAR(found.curves[0].ohms[i] / vrm, 1, 1e-12) << f;
        EXPECT_NEAR(found.curves[1].ohms[i] / plane, 1, 1e-12) << f;
        EXPECT_NEAR(found.curves[2].ohms[i] / bank, 1, 1e-9) << f;
        deepestBank = std::min(deepestBank, found.curves[2].ohms[i]);
    }
    // The grid reaches the bottom of the dip: ESR / 3.
    EXPECT_NEAR(deepestBank, Board::esr / 3, Board::esr * 1e-6);
}

TEST(ContributorCurves, ABankAloneHasOneCurve) {
    Board board;
    board.net.vrm.reset();
    board.net.plane.reset();
    const NetCircuit circuit = applyNet(board.net, board.bank, 1);
    const ContributorCurves found = contributorCurves(circuit, SweepRange{6, 7, 0.001});
    ASSERT_EQ(found.curves.size(), 1U);
    EXPECT_EQ(found.curves[0].contributor, NetContributor::Bank);
    // The decade's points, its end and the resonance at 5.03 MHz.
    EXPECT_EQ(found.frequencies.size(), std::size_t{contributorPointsPerDecade} + 2);
}

} // namespace
} // namespace bypass
