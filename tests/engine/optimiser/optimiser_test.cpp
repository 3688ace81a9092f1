// The optimiser against answers found without it: every bank of a small
// library tried in turn and checked on a dense grid with its own refinement,
// the engine's sweep over the chosen bank, and bounds checked against every
// vertex of their box.
#include "engine/optimiser/admittance_bounds.h"
#include "engine/optimiser/optimiser.h"
#include "engine/sweep/sweep.h"
#include "engine/sweep/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace bypass {
namespace {

using cplx = std::complex<double>;

// Base units throughout. The field most is the largest count the search may choose, not a number
// already fitted; brute force loops up to it and problemOf hands it over as the library's count.
struct Part {
    double farads, henries, ohms;
    int most;
    double cost = 1;
};

// An element left at zero is absent, both in magnitude and in problemOf; the two must agree on
// this or they would describe different circuits.
struct NetValues {
    double vrmOhms = 0, vrmHenries = 0; // no VRM when both 0
    double planeFarads = 0, lossTangent = 0;
    double spreadOhms = 0, spreadHenries = 0;
    double mountHenries = 0;
};

// The mask holds (hertz, ohms) points in rising frequency and needs at least one. A case that
// names no objective minimises the count.
struct Case {
    std::string name;
    std::vector<Part> parts;
    double fromHz, toHz;
    std::vector<std::pair<double, double>> mask;
    NetValues net;
    OptimiseObjective objective = OptimiseObjective::Count;
};

// |Z| of the bank in its net, written out here from the circuit.
double magnitude(const Case& c, const std::vector<int>& counts, double hertz) {
    const double w = 2 * 3.14159265358979 * hertz;
    cplx y(0, 0);
    // Without this test an absent VRM would be a branch of zero impedance, and its reciprocal a
    // division by zero.
    if (c.net.vrmOhms != 0 || c.net.vrmHenries != 0) {
        y += 1.0 / cplx(c.net.vrmOhms, w * c.net.vrmHenries);
    }
    // The plane needs no such test: with zero farads it adds zero admittance.
    y += cplx(w * c.net.planeFarads * c.net.lossTangent, w * c.net.planeFarads);
    for (size_t i = 0; i < counts.size(); ++i) {
        const Part& p = c.parts[i];
        // The mounting inductance is in series with the part's own, so it is added before the
        // capacitor's reactance is taken off. Equal parts in parallel then multiply the branch
        // admittance by their count.
        const double x = w * (p.henries + c.net.mountHenries) - 1 / (w * p.farads);
        y += static_cast<double>(counts[i]) / cplx(p.ohms, x);
    }
    // Nothing conducts, as with an empty bank in an empty net. Infinity makes the ratio to any
    // finite target fail, so such a bank is rejected.
    if (y == cplx(0, 0)) {
        return std::numeric_limits<double>::infinity();
    }
    // Spreading is in series with the whole parallel group, so it is added after the inversion.
    return std::abs(1.0 / y + cplx(c.net.spreadOhms, w * c.net.spreadHenries));
}

// Outside its points the mask holds its end values, so the single point {1, 0.1} is a flat 0.1 ohm
// target over any band above 1 Hz.
double maskAt(const Case& c, double hertz) {
    const auto& m = c.mask;
    if (hertz <= m.front().first) {
        return m.front().second;
    }
    if (hertz >= m.back().first) {
        return m.back().second;
    }
    for (size_t i = 1; i < m.size(); ++i) {
        if (hertz <= m[i].first) {
            // Straight line in log frequency and log impedance. Between {1e5, 0.05} and {1e7,
            // 0.01}, 1 MHz has t = 0.5 and gives sqrt(0.05 x 0.01) = 0.0224 ohm. Both coordinates
            // must be positive.
            const double t =
                std::log10(hertz / m[i - 1].first) / std::log10(m[i].first / m[i - 1].first);
            return std::pow(10.0, std::log10(m[i - 1].second) +
                                      t * std::log10(m[i].second / m[i - 1].second));
        }
    }
    return m.back().second;
}

// The largest |Z| / target: 2000 points a decade, every local maximum then
// narrowed by ternary search between its neighbours.
double worstRatio(const Case& c, const std::vector<int>& counts) {
    auto ratio = [&](double hz) { return magnitude(c, counts, hz) / maskAt(c, hz); };
    // A band from 1 MHz to 100 MHz is two decades, so 4000 steps and 4001 points, both ends
    // included.
    const int points = static_cast<int>(std::ceil(std::log10(c.toHz / c.fromHz) * 2000));
    std::vector<double> hz(static_cast<size_t>(points) + 1), r(hz.size());
    for (int i = 0; i <= points; ++i) {
        hz[static_cast<size_t>(i)] =
            c.fromHz * std::pow(c.toHz / c.fromHz, static_cast<double>(i) / points);
        r[static_cast<size_t>(i)] = ratio(hz[static_cast<size_t>(i)]);
    }
    double worst = 0;
    for (size_t i = 0; i < hz.size(); ++i) {
        worst = std::max(worst, r[i]);
        // Equal neighbours count as a peak, so a flat top is not missed, and a band end is
        // compared with its one neighbour.
        const bool peak = (i == 0 || r[i] >= r[i - 1]) && (i + 1 == hz.size() || r[i] >= r[i + 1]);
        if (!peak) {
            continue;
        }
        // The bracket is in log frequency, like the grid, and is clipped at the band's ends so
        // that nothing outside the band is judged.
        double lo = std::log(hz[i == 0 ? 0 : i - 1]),
               hi = std::log(hz[i + 1 == hz.size() ? i : i + 1]);
        // Each step keeps two thirds of the bracket; after 100 steps about 2.5e-18 of its width is
        // left, less than a double can resolve. The search relies on a single hump between the two
        // neighbours.
        for (int step = 0; step < 100; ++step) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (ratio(std::exp(m1)) < ratio(std::exp(m2))) {
                lo = m1;
            } else {
                hi = m2;
            }
        }
        worst = std::max(worst, ratio(std::exp(0.5 * (lo + hi))));
    }
    return worst;
}

double objectiveOf(const Case& c, const std::vector<int>& counts) {
    double total = 0, lines = 0, cost = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        total += counts[i];
        lines += counts[i] > 0 ? 1 : 0;
        cost += counts[i] * c.parts[i].cost;
    }
    switch (c.objective) {
    case OptimiseObjective::Count:
        return total;
    case OptimiseObjective::Lines:
        // Fewer different parts win first and the total breaks ties: two lines with 20 capacitors
        // score 2020, three lines with 7 score 3007. The weight works while the total stays below
        // 1000; the libraries here allow at most 24.
        return lines * 1000 + total;
    case OptimiseObjective::Cost:
        return cost;
    }
    return total;
}

// Every combination of counts; the least objective among those that hold.
std::optional<double> bruteForce(const Case& c) {
    std::vector<int> counts(c.parts.size(), 0);
    std::optional<double> best;
    std::function<void(size_t)> next = [&](size_t i) {
        if (i == counts.size()) {
            const double value = objectiveOf(c, counts);
            // The cheap objective is compared first, so the dense grid is run only for a bank that
            // would improve on the best. Four parts of up to six each make 7^4 = 2401 banks.
            if ((!best || value < *best) && worstRatio(c, counts) <= 1) {
                best = value;
            }
            return;
        }
        for (int n = 0; n <= c.parts[i].most; ++n) {
            counts[i] = n;
            next(i + 1);
        }
        counts[i] = 0;
    };
    next(0);
    return best;
}

// Library slots start at 1 while the result's counts are read from 0, so part i of the case is
// slot i + 1. The NetPart with the same entry number carries the cost.
OptimiseProblem problemOf(const Case& c) {
    OptimiseProblem problem;
    int slot = 0;
    for (const Part& p : c.parts) {
        ++slot;
        problem.library.count[slot] = p.most;
        problem.library.capacitance[slot] = p.farads;
        problem.library.inductance[slot] = p.henries;
        problem.library.resistance[slot] = p.ohms;
        NetPart part;
        part.entry = slot;
        part.cost = p.cost;
        problem.net.parts.push_back(part);
    }
    problem.valueCount = slot;
    if (c.net.vrmOhms != 0 || c.net.vrmHenries != 0) {
        problem.net.vrm =
            VrmModel{c.net.vrmOhms, c.net.vrmHenries, NetValueSource::Given, std::nullopt};
    }
    if (c.net.planeFarads != 0) {
        PlaneModel plane;
        plane.capacitanceFarads = c.net.planeFarads;
        plane.lossTangent = c.net.lossTangent;
        problem.net.plane = plane;
    }
    if (c.net.spreadOhms != 0 || c.net.spreadHenries != 0) {
        // The inductance comes first here, the other way round from NetValues and from the VRM
        // above.
        problem.net.spreading = SpreadingModel{c.net.spreadHenries, c.net.spreadOhms};
    }
    if (c.net.mountHenries != 0) {
        problem.net.mountingInductanceHenries = c.net.mountHenries;
    }
    problem.fromHz = c.fromHz;
    problem.toHz = c.toHz;
    problem.target.points = c.mask;
    problem.objective = c.objective;
    return problem;
}

const Part bulk{10e-6, 2e-9, 0.005, 6, 3};
const Part mid{1e-6, 0.8e-9, 0.01, 6, 1};
const Part small{0.1e-6, 0.5e-9, 0.02, 6, 0.5};
const Part tiny{0.01e-6, 0.4e-9, 0.05, 6, 0.2};

class AgainstBruteForce : public testing::TestWithParam<Case> {};

TEST_P(AgainstBruteForce, FindsTheSameObjectiveAndABankThatHolds) {
    const Case& c = GetParam();
    const std::optional<double> expected = bruteForce(c);
    const OptimiseResult result = optimiseSelection(problemOf(c), {});
    if (!expected) {
        EXPECT_EQ(result.status, OptimiseStatus::Infeasible);
        return;
    }
    // An assertion, because the checks after it read a bank that is there only if one was found.
    ASSERT_EQ(result.status, OptimiseStatus::Optimal) << "brute force finds " << *expected;
    // Objectives are compared, not counts, since different banks may share the least value.
    EXPECT_EQ(objectiveOf(c, result.counts), *expected);
    EXPECT_LE(worstRatio(c, result.counts), 1.0);
    // Optimal means the gap is closed: the bound has to meet the objective exactly, not merely
    // come near it.
    EXPECT_EQ(result.lowerBound, result.objectiveValue);
    // Two separate peak searches give the ratio, so they may differ slightly; the check above that
    // the bank holds has no such tolerance.
    EXPECT_NEAR(result.worstRatio, worstRatio(c, result.counts), 1e-6);
    // Stopped at once, the bound it states is the root's, and no proof may
    // claim more than the true optimum.
    const std::atomic<bool> cancel{true};
    OptimiseOptions stopped;
    stopped.cancel = &cancel;
    const OptimiseResult early = optimiseSelection(problemOf(c), stopped);
    EXPECT_LE(early.lowerBound, *expected);
}

// VRM 2 mohm and 5 nH, plane 20 nF with loss tangent 0.02, spreading 0.2 mohm and 20 pH, mounting
// 0.3 nH.
const NetValues board{0.002, 5e-9, 20e-9, 0.02, 0.0002, 20e-12, 0.3e-9};

// Feasible and infeasible cases are mixed on purpose. In TooWideBand even six of each part leave
// about 0.051 nH in parallel, which is 0.32 ohm at 1 GHz against a target of 0.05. The case names
// become test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    SmallLibraries, AgainstBruteForce,
    testing::Values(
        Case{"TwoPartsFlat", {bulk, small}, 1e6, 1e8, {{1, 0.1}}, {}},
        Case{"ThreePartsFlat", {bulk, mid, small}, 1e6, 1e8, {{1, 0.04}}, {}},
        Case{"FourPartsFlat", {bulk, mid, small, tiny}, 1e6, 2e8, {{1, 0.06}}, {}},
        Case{"ThreePartsRising",
             {bulk, mid, small},
             1e5,
             1e8,
             {{1e5, 0.05}, {1e7, 0.01}, {1e8, 0.1}},
             {}},
        Case{"FourPartsRising", {bulk, mid, small, tiny}, 3e5, 5e8, {{1e6, 0.02}, {1e8, 0.2}}, {}},
        Case{"ThreePartsInNet", {bulk, mid, small}, 1e5, 1e8, {{1, 0.15}}, board},
        Case{
            "FourPartsInNet", {bulk, mid, small, tiny}, 1e5, 2e8, {{1e5, 0.06}, {1e8, 0.2}}, board},
        Case{"TooLowTarget", {bulk, mid}, 1e6, 1e8, {{1, 0.001}}, {}},
        Case{"TooWideBand", {mid, small}, 1e5, 1e9, {{1, 0.05}}, {}},
        Case{"NetTooLow", {bulk, mid, small}, 1e5, 1e9, {{1, 0.005}}, board},
        Case{"LinesFlat",
             {bulk, mid, small, tiny},
             1e6,
             2e8,
             {{1, 0.06}},
             {},
             OptimiseObjective::Lines},
        Case{"CostRising",
             {bulk, mid, small, tiny},
             3e5,
             5e8,
             {{1e6, 0.02}, {1e8, 0.2}},
             {},
             OptimiseObjective::Cost},
        Case{"CostInNet",
             {bulk, mid, small},
             1e5,
             1e8,
             {{1, 0.15}},
             board,
             OptimiseObjective::Cost}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// The largest |a + sum n_i b_i| over a box against every vertex of it.
TEST(BoxMaximum, EqualsTheLargestVertexOfRandomBoxes) {
    // The fixed seed gives the same boxes on each run, so a failing trial number can be found
    // again.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> value(-1, 1);
    std::uniform_int_distribution<int> count(0, 5);
    for (int trial = 0; trial < 500; ++trial) {
        // At most six directions, so at most 64 corners to try.
        const int k = 1 + trial % 6;
        std::vector<cplx> b;
        std::vector<int> lo, hi;
        for (int i = 0; i < k; ++i) {
            // Some directions repeated, as parts of one phase would be.
            b.push_back(i > 0 && trial % 5 == 0 ? b[0] * 0.5 : cplx(value(random), value(random)));
            lo.push_back(count(random));
            // The upper count is the lower plus 0 to 5, so the box is never reversed, and sides of
            // zero width occur.
            hi.push_back(lo.back() + count(random));
        }
        const cplx a(value(random), value(random));
        double expected = 0;
        // The magnitude of a linear function is convex, so its maximum over a box lies at a
        // corner. Bit i of the corner number picks the upper count for direction i: corner 5,
        // binary 101, takes the upper for 0 and 2 and the lower for 1.
        for (int corner = 0; corner < (1 << k); ++corner) {
            cplx w = a;
            for (int i = 0; i < k; ++i) {
                w += static_cast<double>((corner >> i & 1) ? hi[static_cast<size_t>(i)]
                                                           : lo[static_cast<size_t>(i)]) *
                     b[static_cast<size_t>(i)];
            }
            expected = std::max(expected, std::abs(w));
        }
        const BoxMaximum found = boxMaximum(a, b.data(), lo.data(), hi.data(), k);
        EXPECT_NEAR(found.magnitude, expected, 1e-12 * expected) << "trial " << trial;
        // The reported vertex is put back into the sum, so a right magnitude with a wrong vertex
        // also fails.
        cplx reached = a;
        for (int i = 0; i < k; ++i) {
            reached += static_cast<double>(found.vertex[static_cast<size_t>(i)]) *
                       b[static_cast<size_t>(i)];
        }
        EXPECT_NEAR(std::abs(reached), found.magnitude, 1e-12 * expected);
    }
}

TEST(LeastReaching, IsWhereTheMagnitudeCrossesTheNeed) {
    const cplx a(0.3, -0.2), b(0.05, 0.1);
    const double need = 2;
    // By hand: |a + s b|^2 = 0.0125 s^2 - 0.01 s + 0.13 equals 4 at s = 18, where the sum is 1.2 +
    // j1.6.
    const double s = leastReaching(a, b, need);
    EXPECT_NEAR(std::abs(a + s * b), need, 1e-12);
    EXPECT_LT(std::abs(a + (s * 0.999) * b), need);
    // The start already has magnitude 3, above the need of 2, so nothing has to be added.
    EXPECT_EQ(leastReaching(cplx(3, 0), b, need), 0);
}

// A low-loss plane resonating with the capacitor's mounting inductance: a
// peak narrower than one step of 200 points a decade.
TEST(Optimiser, RefusesABankThatPeaksAboveTheTargetBetweenGridPoints) {
    // Band and mask are left blank until the peak is known; magnitude reads neither of them.
    Case c{"Plane", {{1e-6, 0.1e-9, 0.001, 1}}, 0, 0, {}, {}};
    c.net.planeFarads = 10e-9;
    c.net.lossTangent = 1e-5;
    c.net.mountHenries = 1e-9;
    // Where the one capacitor's peak lies, from a fine search.
    double peakHz = 0, peak = 0;
    // The peak lies near 48 MHz, where 1.1 nH resonates with the plane's 10 nF in series with 1
    // uF. The steps are a ten-millionth of the frequency, far finer than the peak's width.
    for (double hz = 40e6; hz < 60e6; hz *= 1.0000001) {
        const double z = magnitude(c, {1}, hz);
        if (z > peak) {
            peak = z;
            peakHz = hz;
        }
    }
    // The band starts where its grid puts the peak half-way between points.
    const double n = std::floor(200 * std::log10(peakHz / 1e6));
    // The start falls within half a step of 1 MHz, and n + 0.5 steps above it is exactly the peak.
    c.fromHz = peakHz * std::pow(10.0, -(n + 0.5) / 200);
    c.toHz = 80e6;
    double gridPeak = 0;
    for (int i = 0; c.fromHz * std::pow(10.0, i / 200.0) <= c.toHz; ++i) {
        gridPeak = std::max(gridPeak, magnitude(c, {1}, c.fromHz * std::pow(10.0, i / 200.0)));
    }
    ASSERT_GT(peak, 1.5 * gridPeak) << "the peak is not narrower than the grid";
    // The geometric mean lies between the two: the true peak breaks the target, while the
    // 200-a-decade points near it stay at least 1.22 times below.
    const double target = std::sqrt(peak * gridPeak);
    // Low at the bottom of the band, where the plane alone is too high, so
    // that a capacitor is needed.
    c.mask = {{c.fromHz, 1.0}, {30e6, target}};
    // One part with a limit of one leaves two banks, with and without it. Both fail here, so
    // Infeasible is the only right answer.
    ASSERT_GT(worstRatio(c, {1}), 1.0);
    ASSERT_GT(worstRatio(c, {0}), 1.0);

    const OptimiseResult result = optimiseSelection(problemOf(c), {});
    EXPECT_EQ(result.status, OptimiseStatus::Infeasible);
    // Near 1 MHz the plane alone has about 16 ohm against 1 ohm but the capacitor passes; at the
    // peak it is the other way round. No single frequency rules out both banks, so the flag must
    // be false.
    EXPECT_FALSE(result.singleFrequencyProof);
}

// The certificate recomputed by the engine's own sweep of the chosen bank, at
// 100000 points a decade.
struct WorstOnSweep : SweepOutlets {
    // One number for the target, so this outlet suits a flat mask only.
    double fromHz, toHz, target, worst = 0;
    WorstOnSweep(double f1, double f2, double t) : fromHz(f1), toHz(f2), target(t) {}
    void curveStart(double, double) override {}
    void curvePoint(double hz, double z) override {
        // Points outside the band are ignored, since the certificate speaks only of the band.
        if (hz >= fromHz && hz <= toHz) {
            worst = std::max(worst, z / target);
        }
    }
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}
};

TEST(Optimiser, CertificateAgreesWithTheEnginesSweep) {
    const Case c{"Sweep", {bulk, mid, small, tiny}, 1e6, 1e8, {{1, 0.05}}, {}};
    WorkerPool pool(4);
    OptimiseOptions options;
    options.pool = &pool;
    const OptimiseResult result = optimiseSelection(problemOf(c), options);
    ASSERT_EQ(result.status, OptimiseStatus::Optimal);
    CapacitorBank bank;
    int slot = 0;
    for (size_t i = 0; i < c.parts.size(); ++i) {
        // Parts not chosen are skipped and the rest packed into consecutive slots: counts {2, 0,
        // 1, 0} fill slots 1 and 2, and slot ends as the number of values given to the sweep.
        if (result.counts[i] > 0) {
            ++slot;
            bank.count[slot] = result.counts[i];
            bank.capacitance[slot] = c.parts[i].farads;
            bank.inductance[slot] = c.parts[i].henries;
            bank.resistance[slot] = c.parts[i].ohms;
        }
    }
    WorstOnSweep outlet(c.fromHz, c.toHz, 0.05);
    // The range is in powers of ten and must match the case's band, 10^6 to 10^8 Hz, as the 0.05
    // above must match its mask.
    ASSERT_TRUE(sweepImpedance(bank, slot, SweepRange{6, 8, 1e-5}, outlet, {&pool, 0}));
    EXPECT_LE(outlet.worst, 1.0);
    // Sampled points cannot exceed the true maximum except by rounding; the next check asks that
    // they also come close to it, so an overstated ratio fails too.
    EXPECT_LE(outlet.worst, result.worstRatio * (1 + 1e-9));
    EXPECT_NEAR(outlet.worst, result.worstRatio, 1e-4 * result.worstRatio);
}

TEST(Optimiser, SameAnswerAndNodeCountOnAnyThreadCount) {
    const Case c{"Threads", {bulk, mid, small, tiny}, 3e5, 5e8, {{1e6, 0.02}, {1e8, 0.2}}, {}};
    for (OptimiseObjective objective :
         {OptimiseObjective::Count, OptimiseObjective::Cost, OptimiseObjective::Lines}) {
        Case withObjective = c;
        withObjective.objective = objective;
        const OptimiseResult alone = optimiseSelection(problemOf(withObjective), {});
        for (unsigned threads : {1U, 3U, 8U}) {
            WorkerPool pool(threads);
            OptimiseOptions options;
            options.pool = &pool;
            const OptimiseResult pooled = optimiseSelection(problemOf(withObjective), options);
            EXPECT_EQ(pooled.counts, alone.counts) << objectiveName(objective) << " on " << threads;
            // Equal node and pruned counts ask for more than an equal answer: the course of the
            // search may not depend on which thread finishes first.
            EXPECT_EQ(pooled.nodes, alone.nodes) << objectiveName(objective) << " on " << threads;
            EXPECT_EQ(pooled.pruned, alone.pruned);
            EXPECT_EQ(pooled.worstRatio, alone.worstRatio);
        }
    }
}

TEST(Optimiser, StoppedAtOnceClaimsNoOptimum) {
    const Case c{"Stopped", {bulk, mid, small, tiny}, 1e6, 1e8, {{1, 0.05}}, {}};
    // Set before the search starts, and declared here so that it outlives the call that holds its
    // address.
    std::atomic<bool> cancel{true};
    OptimiseOptions options;
    options.cancel = &cancel;
    const OptimiseResult result = optimiseSelection(problemOf(c), options);
    // What the split of the search found before it first looked may stand,
    // but never as proven.
    EXPECT_TRUE(result.stopped);
    ASSERT_NE(result.status, OptimiseStatus::Optimal);
    if (result.status == OptimiseStatus::Feasible) {
        EXPECT_LE(result.lowerBound, result.objectiveValue);
        EXPECT_LE(worstRatio(c, result.counts), 1.0);
    } else {
        EXPECT_EQ(result.status, OptimiseStatus::Unknown);
    }
}

TEST(Optimiser, MaximumTotalLimitsTheBank) {
    Case c{"Limited", {bulk, mid, small}, 1e6, 1e8, {{1, 0.04}}, {}};
    OptimiseProblem problem = problemOf(c);
    const OptimiseResult free = optimiseSelection(problem, {});
    ASSERT_EQ(free.status, OptimiseStatus::Optimal);
    // The objective is the count, so the free total is the least possible and one fewer must be
    // infeasible. The second run shows that the limit itself is allowed.
    problem.maxTotal = free.totalCount - 1;
    EXPECT_EQ(optimiseSelection(problem, {}).status, OptimiseStatus::Infeasible);
    problem.maxTotal = free.totalCount;
    EXPECT_EQ(optimiseSelection(problem, {}).totalCount, free.totalCount);
}

// spoil makes one change to a problem that is otherwise good, and message is a piece of the text
// expected back, not the whole of it.
struct BadProblem {
    std::string name;
    std::function<void(OptimiseProblem&)> spoil;
    std::string message;
};

class RefusedProblems : public testing::TestWithParam<BadProblem> {};

TEST_P(RefusedProblems, SayWhatIsWrong) {
    OptimiseProblem problem = problemOf(Case{"", {bulk, mid}, 1e6, 1e8, {{1, 0.05}}, {}});
    // Removes the costs along with the parts, which the NoCost case needs; the library slots stay
    // filled.
    problem.net.parts.clear();
    GetParam().spoil(problem);
    EXPECT_NE(checkProblem(problem).find(GetParam().message), std::string::npos)
        << checkProblem(problem);
}

INSTANTIATE_TEST_SUITE_P(
    Optimiser, RefusedProblems,
    testing::Values(
        BadProblem{"NoPart",
                   [](OptimiseProblem& p) { p.library.count[1] = p.library.count[2] = 0; },
                   "no part"},
        BadProblem{"FallingBand",
                   [](OptimiseProblem& p) {
                       // Both ends are frequencies the good problem uses, so only their order is
                       // wrong.
                       p.fromHz = 1e8;
                       p.toHz = 1e6;
                   },
                   "must rise"},
        BadProblem{"BandTooLow", [](OptimiseProblem& p) { p.fromHz = 1e4; }, "within"},
        BadProblem{"BandTooHigh", [](OptimiseProblem& p) { p.toHz = 2e10; }, "within"},
        BadProblem{"NoCost", [](OptimiseProblem& p) { p.objective = OptimiseObjective::Cost; },
                   "entry 1 has no"},
        BadProblem{"MaxTotalZero", [](OptimiseProblem& p) { p.maxTotal = 0; }, "at least 1"}),
    [](const testing::TestParamInfo<BadProblem>& info) { return info.param.name; });

// The counterpart of the refusals: an empty text means that the problem is accepted.
TEST(Optimiser, AcceptsAGoodProblem) {
    EXPECT_EQ(checkProblem(problemOf(Case{"", {bulk, mid}, 1e6, 1e8, {{1, 0.05}}, {}})), "");
}

} // namespace
} // namespace bypass
