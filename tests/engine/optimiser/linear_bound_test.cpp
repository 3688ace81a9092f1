// The linear programme's bound against optima found without it: every vertex
// of small random programmes (each choice of as many active constraints as
// there are variables, solved and checked), a programme worked by hand, and
// the bound of arbitrary multipliers, which must never exceed the optimum.
#include "engine/optimiser/linear_bound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace bypass {
namespace {

// The least c.t over the programme's vertices: n of the rows and the box's
// faces taken as equalities, solved by elimination, kept when every
// constraint holds. The box bounds the feasible set, so it has a vertex
// exactly when it is not empty.
std::optional<double> optimumByVertices(const LinearProgramme& p) {
    const int n = p.variables;
    // Every constraint as a.t >= b: the rows, t_i >= 0 and -t_i >= -u_i.
    std::vector<std::vector<double>> a;
    std::vector<double> b;
    for (int r = 0; r < p.rowCount(); ++r) {
        a.emplace_back(p.rows.begin() + r * n, p.rows.begin() + (r + 1) * n);
        b.push_back(p.rightSide[static_cast<size_t>(r)]);
    }
    for (int i = 0; i < n; ++i) {
        std::vector<double> lower(static_cast<size_t>(n), 0.0), upper(static_cast<size_t>(n), 0.0);
        lower[static_cast<size_t>(i)] = 1;
        upper[static_cast<size_t>(i)] = -1;
        a.push_back(lower);
        b.push_back(0);
        a.push_back(upper);
        b.push_back(-p.upper[static_cast<size_t>(i)]);
    }
    const int total = static_cast<int>(a.size());
    std::optional<double> best;
    std::vector<int> chosen(static_cast<size_t>(n));
    auto solveChosen = [&]() -> std::optional<std::vector<double>> {
        std::vector<std::vector<double>> m(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            m[static_cast<size_t>(r)] = a[static_cast<size_t>(chosen[static_cast<size_t>(r)])];
            m[static_cast<size_t>(r)].push_back(
                b[static_cast<size_t>(chosen[static_cast<size_t>(r)])]);
        }
        for (int c = 0; c < n; ++c) {
            int pivot = c;
            for (int r = c + 1; r < n; ++r) {
                if (std::abs(m[static_cast<size_t>(r)][static_cast<size_t>(c)]) >
                    std::abs(m[static_cast<size_t>(pivot)][static_cast<size_t>(c)])) {
                    pivot = r;
                }
            }
            if (std::abs(m[static_cast<size_t>(pivot)][static_cast<size_t>(c)]) < 1e-12) {
                return std::nullopt;
            }
            std::swap(m[static_cast<size_t>(c)], m[static_cast<size_t>(pivot)]);
            for (int r = 0; r < n; ++r) {
                if (r == c) {
                    continue;
                }
                const double f = m[static_cast<size_t>(r)][static_cast<size_t>(c)] /
                                 m[static_cast<size_t>(c)][static_cast<size_t>(c)];
                for (int k = c; k <= n; ++k) {
                    m[static_cast<size_t>(r)][static_cast<size_t>(k)] -=
                        f * m[static_cast<size_t>(c)][static_cast<size_t>(k)];
                }
            }
        }
        std::vector<double> t(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            t[static_cast<size_t>(r)] = m[static_cast<size_t>(r)][static_cast<size_t>(n)] /
                                        m[static_cast<size_t>(r)][static_cast<size_t>(r)];
        }
        return t;
    };
    std::function<void(int, int)> choose = [&](int from, int depth) {
        if (depth == n) {
            const std::optional<std::vector<double>> t = solveChosen();
            if (!t) {
                return;
            }
            for (int r = 0; r < total; ++r) {
                double left = 0;
                for (int i = 0; i < n; ++i) {
                    left += a[static_cast<size_t>(r)][static_cast<size_t>(i)] *
                            (*t)[static_cast<size_t>(i)];
                }
                if (left < b[static_cast<size_t>(r)] - 1e-9) {
                    return;
                }
            }
            double value = 0;
            for (int i = 0; i < n; ++i) {
                value += p.cost[static_cast<size_t>(i)] * (*t)[static_cast<size_t>(i)];
            }
            if (!best || value < *best) {
                best = value;
            }
            return;
        }
        for (int r = from; r < total; ++r) {
            chosen[static_cast<size_t>(depth)] = r;
            choose(r + 1, depth + 1);
        }
    };
    choose(0, 0);
    return best;
}

LinearProgramme randomProgramme(std::mt19937& random, int variables, int rows) {
    std::uniform_real_distribution<double> coefficient(-1, 3), side(-2, 8), cost(0, 2), upper(0, 5);
    LinearProgramme p;
    p.variables = variables;
    for (int i = 0; i < variables; ++i) {
        p.cost.push_back(random() % 5 == 0 ? 0 : cost(random));
        p.upper.push_back(random() % 7 == 0 ? 0 : upper(random));
    }
    std::vector<double> row(static_cast<size_t>(variables));
    for (int r = 0; r < rows; ++r) {
        for (double& x : row) {
            x = random() % 4 == 0 ? 0 : coefficient(random);
        }
        p.addRow(row.data(), side(random));
    }
    return p;
}

TEST(LinearBound, EqualsTheBestVertexOfRandomProgrammesAndProvesTheEmptyOnes) {
    std::mt19937 random(20261226);
    int feasible = 0, empty = 0;
    for (int trial = 0; trial < 600; ++trial) {
        const int variables = 1 + trial % 4;
        const int rows = 1 + (trial / 4) % 6;
        const LinearProgramme p = randomProgramme(random, variables, rows);
        const std::optional<double> optimum = optimumByVertices(p);
        const LinearBound bound = linearLowerBound(p);
        if (!optimum) {
            ++empty;
            EXPECT_TRUE(bound.infeasible) << "trial " << trial;
            continue;
        }
        ++feasible;
        EXPECT_FALSE(bound.infeasible) << "trial " << trial;
        EXPECT_LE(bound.value, *optimum + 1e-9) << "trial " << trial;
        EXPECT_GE(bound.value, *optimum - 1e-7) << "trial " << trial;
        // The multipliers it reports give the bound it states.
        EXPECT_DOUBLE_EQ(lagrangianBound(p, bound.multipliers), bound.value);
    }
    // Both kinds were met often enough for the checks to mean something.
    EXPECT_GT(feasible, 100);
    EXPECT_GT(empty, 50);
}

TEST(LinearBound, OfAnyMultipliersNeverExceedsTheOptimum) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> multiplier(0, 3);
    for (int trial = 0; trial < 200; ++trial) {
        const LinearProgramme p = randomProgramme(random, 1 + trial % 3, 1 + trial % 5);
        const std::optional<double> optimum = optimumByVertices(p);
        if (!optimum) {
            continue;
        }
        std::vector<double> y(static_cast<size_t>(p.rowCount()));
        for (double& x : y) {
            x = multiplier(random) - 1; // some negative: read as 0
        }
        EXPECT_LE(lagrangianBound(p, y), *optimum + 1e-9) << "trial " << trial;
    }
}

// min t1 + t2 with t1 + 2 t2 >= 4 and 3 t1 + t2 >= 6 in [0, 10]^2: the two
// rows cross at (8/5, 6/5), where the sum is 14/5.
TEST(LinearBound, SolvesAProgrammeWorkedByHand) {
    LinearProgramme p;
    p.variables = 2;
    p.cost = {1, 1};
    p.upper = {10, 10};
    const double first[] = {1, 2}, second[] = {3, 1};
    p.addRow(first, 4);
    p.addRow(second, 6);
    const LinearBound bound = linearLowerBound(p);
    EXPECT_NEAR(bound.value, 14.0 / 5, 1e-12);
    // With t2 at most 1 the first row needs t1 >= 2 and the second t1 >= 5/3:
    // t1 = 2, t2 = 1, sum 3.
    p.upper = {10, 1};
    EXPECT_NEAR(linearLowerBound(p).value, 3.0, 1e-12);
    // And with t1 at most 1 as well, the first row cannot be met.
    p.upper = {1, 1};
    EXPECT_TRUE(linearLowerBound(p).infeasible);
}

} // namespace
} // namespace bypass
