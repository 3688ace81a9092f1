/*
 * Holds the admittance kernels and the pooled sweep to exact equality, with no tolerance. One test
 * evaluates the same frequencies with the portable kernel and with the one bestAdmittanceKernel
 * returns, and compares the doubles. The other runs a sweep without a pool and again with one, and
 * compares what the two outlets collected. The banks are the same in every run, so a mismatch can
 * be reproduced.
 */
#include "engine/bank/internal_bank.h"
#include "engine/sweep/admittance_kernel.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/worker_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace bypass {
namespace {

// A bank with values and counts of every size, negative resistance included.
std::unique_ptr<CapacitorBank> mixedBank(int values) {
    auto bank = std::make_unique<CapacitorBank>();
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> exponent(-12, -3);
    for (int i = 1; i <= values; ++i) {
        bank->capacitance[i] = std::pow(10.0, exponent(random));
        bank->inductance[i] = std::pow(10.0, exponent(random) - 3);
        bank->resistance[i] = (i % 7 == 0 ? -1 : 1) * std::pow(10.0, exponent(random) + 6);
        // Gives counts of 0, 0.5, 1 and 2: value 3 has none, 5 a half, 4 one and 2 two. The
        // kernels must therefore agree on empty and fractional entries too.
        bank->count[i] = i % 5 == 0 ? 0.5 : i % 3;
    }
    return bank;
}

TEST(AdmittanceKernel, EveryKernelGivesTheSameBits) {
    auto bank = mixedBank(37);
    const BankColumns columns(*bank, 37);
    std::vector<double> omega;
    for (int p = 0; p < 1003; ++p) { // not a multiple of any vector width
        omega.push_back(6.283185307179580 * std::pow(10.0, 5 + 5.0 * p / 1003));
    }
    const int points = static_cast<int>(omega.size());
    std::vector<double> plainB(points), plainG(points), bestB(points), bestG(points);
    for (int p = 0; p < points; ++p) { // one point at a time
        // One point per call keeps each reference result independent of its neighbours, whereas
        // the call below takes all 1003 points at once and has a remainder to handle.
        admittancePortable(columns, &omega[p], 1, &plainB[p], &plainG[p]);
    }
    bestAdmittanceKernel()(columns, omega.data(), points, bestB.data(), bestG.data());
    for (int p = 0; p < points; ++p) {
        ASSERT_EQ(bestB[p], plainB[p]) << p;
        ASSERT_EQ(bestG[p], plainG[p]) << p;
    }
}

std::unique_ptr<CapacitorBank> internalBank500() {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, 500, 1, 0.01);
    return bank;
}

struct Fingerprint : SweepOutlets {
    std::vector<TurningPoint> turns;
    double sum = 0;
    std::int64_t points = 0;
    void curveStart(double f, double z) override { sum += f + z; }
    void curvePoint(double f, double z) override {
        // Each addition rounds, so the total depends on the order of the points as well as their
        // values. The factor 1e-9 turns 10 MHz into 0.01, which keeps frequencies from drowning
        // small magnitudes.
        sum += f * 1e-9 + z;
        ++points;
    }
    void turningPoint(const TurningPoint& point) override { turns.push_back(point); }
    void resonanceList(const std::vector<double>&) override {}
};

TEST(Sweep, OneThreadAndEveryCoreGiveTheSameResults) {
    auto bank = internalBank500();
    Fingerprint one, all;
    sweepImpedance(*bank, 500, {5, 7, 0.0001}, one);
    WorkerPool pool(hardwareThreadCount() + 1); // at least two workers
    sweepImpedance(*bank, 500, {5, 7, 0.0001}, all, {&pool});
    EXPECT_EQ(all.points, one.points);
    EXPECT_EQ(all.sum, one.sum);
    ASSERT_EQ(all.turns.size(), one.turns.size());
    for (size_t i = 0; i < one.turns.size(); ++i) {
        EXPECT_EQ(all.turns[i].frequencyMHz, one.turns[i].frequencyMHz);
        EXPECT_EQ(all.turns[i].magnitudeOhms, one.turns[i].magnitudeOhms);
        EXPECT_EQ(all.turns[i].phaseDegrees, one.turns[i].phaseDegrees);
    }
}

} // namespace
} // namespace bypass
