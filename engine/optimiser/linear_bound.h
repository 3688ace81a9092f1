// A lower bound on a small linear programme, with its proof:
//   minimise c.t  subject to  G t >= h (row by row),  0 <= t_i <= u_i,
// with c >= 0. Its dual,
//   maximise h.y - u.z  subject to  G^T y - z <= c,  y >= 0,  z >= 0,
// starts feasible at y = z = 0 (because c >= 0), so a primal simplex on it
// needs no first phase; each of its rows is one variable of the programme and
// its columns are the rows of G, which suits few variables and many rows.
//
// The bound is not the simplex's objective but is recomputed from the
// multipliers y it ends with: for any y >= 0 and any t in the box that meets
// the rows,
//   c.t >= c.t - y.(G t - h) = y.h + sum_i (c - G^T y)_i t_i
//       >= y.h + sum_i min(0, (c - G^T y)_i) u_i,
// whatever rounding the pivots suffered. A ray of the dual proves that no t
// meets the rows at all, checked the same way.
#pragma once

#include <limits>
#include <vector>

namespace bypass {

struct LinearProgramme {
    int variables = 0;
    std::vector<double> cost;  // c, one per variable, each >= 0
    std::vector<double> upper; // u, one per variable, each >= 0 and finite
    // G row by row (variables entries each) and h, one per row.
    std::vector<double> rows;
    std::vector<double> rightSide;

    void addRow(const double* coefficients, double right);
    int rowCount() const { return static_cast<int>(rightSide.size()); }
};

struct LinearBound {
    // No t in the box meets the rows, c.t below it; +infinity when it is
    // proven that no t meets the rows.
    double value = 0;
    bool infeasible = false;
    std::vector<double> multipliers; // y, one per row, each >= 0
    int pivots = 0;
};

// The bound y.h + sum min(0, c - G^T y) u for multipliers y (negative entries
// read as 0): a lower bound on the programme for any y.
double lagrangianBound(const LinearProgramme& programme, const std::vector<double>& multipliers);

// The least c.t as closely as the simplex finds it (the programme's optimum
// but for rounding), never above it; at most `pivotLimit` pivots.
LinearBound linearLowerBound(const LinearProgramme& programme, int pivotLimit = 500);

} // namespace bypass
