#include "engine/optimiser/linear_bound.h"

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// Entries smaller than this (rows are scaled to a largest coefficient of 1)
// are taken as 0 in the ratio test and for the reduced costs.
constexpr double pivotTolerance = 1e-11;
constexpr double costTolerance = 1e-11;
// Pivots that do not improve the objective before the rule turns to Bland's,
// which cannot cycle.
constexpr int degenerateBeforeBland = 20;

// The dual's tableau: one row per variable of the programme, columns y (one
// per row of G), z (one per variable), the slacks w (one per variable) and
// the right-hand side.
class DualTableau {
  public:
    DualTableau(const LinearProgramme& p, const std::vector<double>& scale)
        : n_(p.variables), m_(p.rowCount()), width_(m_ + 2 * n_ + 1),
          cells_(static_cast<size_t>(n_) * static_cast<size_t>(width_), 0.0),
          reduced_(static_cast<size_t>(m_ + 2 * n_), 0.0), basis_(static_cast<size_t>(n_)) {
        for (int i = 0; i < n_; ++i) {
            for (int r = 0; r < m_; ++r) {
                at(i, r) = p.rows[static_cast<size_t>(r) * static_cast<size_t>(n_) +
                                  static_cast<size_t>(i)] *
                           scale[static_cast<size_t>(r)];
            }
            at(i, m_ + i) = -1;
            at(i, m_ + n_ + i) = 1;
            at(i, width_ - 1) = p.cost[static_cast<size_t>(i)];
            basis_[static_cast<size_t>(i)] = m_ + n_ + i;
        }
        for (int r = 0; r < m_; ++r) {
            reduced_[static_cast<size_t>(r)] =
                p.rightSide[static_cast<size_t>(r)] * scale[static_cast<size_t>(r)];
        }
        for (int i = 0; i < n_; ++i) {
            reduced_[static_cast<size_t>(m_ + i)] = -p.upper[static_cast<size_t>(i)];
        }
    }

    // The column to enter, or -1 at the optimum.
    int entering(bool bland) const {
        int chosen = -1;
        double best = costTolerance;
        for (int j = 0; j < m_ + 2 * n_; ++j) {
            const double d = reduced_[static_cast<size_t>(j)];
            if (d > best) {
                chosen = j;
                if (bland) {
                    return j;
                }
                best = d;
            }
        }
        return chosen;
    }

    // The row to leave for column j, or -1 when the column is unbounded.
    int leaving(int j) const {
        int chosen = -1;
        double least = 0;
        for (int i = 0; i < n_; ++i) {
            const double a = at(i, j);
            if (a > pivotTolerance) {
                const double ratio = at(i, width_ - 1) / a;
                if (chosen < 0 || ratio < least ||
                    (ratio == least &&
                     basis_[static_cast<size_t>(i)] < basis_[static_cast<size_t>(chosen)])) {
                    chosen = i;
                    least = ratio;
                }
            }
        }
        return chosen;
    }

    // Returns the objective's rise.
    double pivot(int row, int column) {
        const double p = at(row, column);
        for (int c = 0; c < width_; ++c) {
            at(row, c) /= p;
        }
        for (int i = 0; i < n_; ++i) {
            const double factor = at(i, column);
            if (i == row || factor == 0) {
                continue;
            }
            for (int c = 0; c < width_; ++c) {
                at(i, c) -= factor * at(row, c);
            }
            at(i, column) = 0;
        }
        const double d = reduced_[static_cast<size_t>(column)];
        for (int c = 0; c < m_ + 2 * n_; ++c) {
            reduced_[static_cast<size_t>(c)] -= d * at(row, c);
        }
        reduced_[static_cast<size_t>(column)] = 0;
        basis_[static_cast<size_t>(row)] = column;
        return d * at(row, width_ - 1);
    }

    // The y of the basic solution, in the scaled rows.
    std::vector<double> multipliers() const {
        std::vector<double> y(static_cast<size_t>(m_), 0.0);
        for (int i = 0; i < n_; ++i) {
            const int b = basis_[static_cast<size_t>(i)];
            if (b < m_) {
                y[static_cast<size_t>(b)] = std::max(0.0, at(i, width_ - 1));
            }
        }
        return y;
    }

    // The y part of the ray along which column j rises without end.
    std::vector<double> ray(int j) const {
        std::vector<double> dy(static_cast<size_t>(m_), 0.0);
        if (j < m_) {
            dy[static_cast<size_t>(j)] = 1;
        }
        for (int i = 0; i < n_; ++i) {
            const int b = basis_[static_cast<size_t>(i)];
            if (b < m_) {
                dy[static_cast<size_t>(b)] = -at(i, j);
            }
        }
        return dy;
    }

  private:
    double& at(int i, int c) {
        return cells_[static_cast<size_t>(i) * static_cast<size_t>(width_) +
                      static_cast<size_t>(c)];
    }
    double at(int i, int c) const {
        return cells_[static_cast<size_t>(i) * static_cast<size_t>(width_) +
                      static_cast<size_t>(c)];
    }

    int n_, m_, width_;
    std::vector<double> cells_;
    std::vector<double> reduced_;
    std::vector<int> basis_;
};

// Whether a direction dy >= 0 proves that no t in the box meets the rows:
// for such a t, dy.h <= dy.(G t) <= sum_i max(0, (G^T dy)_i) u_i.
bool provesInfeasible(const LinearProgramme& p, const std::vector<double>& dy) {
    double left = 0, size = 0;
    for (int r = 0; r < p.rowCount(); ++r) {
        const double d = std::max(0.0, dy[static_cast<size_t>(r)]);
        left += d * p.rightSide[static_cast<size_t>(r)];
        size += std::abs(d * p.rightSide[static_cast<size_t>(r)]);
    }
    for (int i = 0; i < p.variables; ++i) {
        double column = 0;
        for (int r = 0; r < p.rowCount(); ++r) {
            const double term = std::max(0.0, dy[static_cast<size_t>(r)]) *
                                p.rows[static_cast<size_t>(r) * static_cast<size_t>(p.variables) +
                                       static_cast<size_t>(i)];
            column += term;
            size += std::abs(term) * p.upper[static_cast<size_t>(i)];
        }
        left -= std::max(0.0, column) * p.upper[static_cast<size_t>(i)];
    }
    return left > 1e-9 * size && size > 0;
}

} // namespace

void LinearProgramme::addRow(const double* coefficients, double right) {
    rows.insert(rows.end(), coefficients, coefficients + variables);
    rightSide.push_back(right);
}

double lagrangianBound(const LinearProgramme& p, const std::vector<double>& multipliers) {
    double bound = 0;
    for (int r = 0; r < p.rowCount(); ++r) {
        bound += std::max(0.0, multipliers[static_cast<size_t>(r)]) *
                 p.rightSide[static_cast<size_t>(r)];
    }
    for (int i = 0; i < p.variables; ++i) {
        double reduced = p.cost[static_cast<size_t>(i)];
        for (int r = 0; r < p.rowCount(); ++r) {
            reduced -= std::max(0.0, multipliers[static_cast<size_t>(r)]) *
                       p.rows[static_cast<size_t>(r) * static_cast<size_t>(p.variables) +
                              static_cast<size_t>(i)];
        }
        bound += std::min(0.0, reduced) * p.upper[static_cast<size_t>(i)];
    }
    return bound;
}

LinearBound linearLowerBound(const LinearProgramme& p, int pivotLimit) {
    LinearBound result;
    const int m = p.rowCount();
    result.multipliers.assign(static_cast<size_t>(m), 0.0);
    // Each row scaled to a largest coefficient of 1; a row of zeros asks
    // 0 >= h, which holds or cannot.
    std::vector<double> scale(static_cast<size_t>(m), 0.0);
    for (int r = 0; r < m; ++r) {
        double largest = 0;
        for (int i = 0; i < p.variables; ++i) {
            largest = std::max(
                largest, std::abs(p.rows[static_cast<size_t>(r) * static_cast<size_t>(p.variables) +
                                         static_cast<size_t>(i)]));
        }
        if (largest > 0) {
            scale[static_cast<size_t>(r)] = 1 / largest;
        } else if (p.rightSide[static_cast<size_t>(r)] > 0) {
            result.infeasible = true;
            result.value = std::numeric_limits<double>::infinity();
            return result;
        }
    }
    DualTableau tableau(p, scale);
    int stalled = 0;
    for (; result.pivots < pivotLimit; ++result.pivots) {
        const int column = tableau.entering(stalled >= degenerateBeforeBland);
        if (column < 0) {
            break;
        }
        const int row = tableau.leaving(column);
        if (row < 0) {
            std::vector<double> dy = tableau.ray(column);
            for (int r = 0; r < m; ++r) {
                dy[static_cast<size_t>(r)] *= scale[static_cast<size_t>(r)];
            }
            if (provesInfeasible(p, dy)) {
                result.infeasible = true;
                result.value = std::numeric_limits<double>::infinity();
                result.multipliers = std::move(dy);
                return result;
            }
            break; // rounding: keep the bound of the multipliers so far
        }
        const double rise = tableau.pivot(row, column);
        stalled = rise > 1e-12 ? 0 : stalled + 1;
    }
    std::vector<double> y = tableau.multipliers();
    for (int r = 0; r < m; ++r) {
        y[static_cast<size_t>(r)] *= scale[static_cast<size_t>(r)];
    }
    result.value = lagrangianBound(p, y);
    result.multipliers = std::move(y);
    return result;
}

} // namespace bypass
