/*
 * Solves a 3 x 3 linear system by Gaussian elimination on by-value copies of the matrix and the
 * right side, then substitutes back into x.
 */
#include "engine/analysis/rlc_model.h"

#include <utility>

namespace bypass {

bool solve3(Matrix3 a, std::array<double, 3> b, std::array<double, 3>& x) {
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 3; ++row) {
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) {
                pivot = row;
            }
        }
        // Written negated so that a NaN pivot is refused as well as a zero one. x is still
        // untouched on this return.
        if (!(std::fabs(a[pivot][col]) > 0)) {
            return false;
        }
        std::swap(a[col], a[pivot]);
        std::swap(b[col], b[pivot]);
        for (int row = col + 1; row < 3; ++row) {
            const double factor = a[row][col] / a[col][col];
            for (int k = col; k < 3; ++k) {
                a[row][k] -= factor * a[col][k];
            }
            b[row] -= factor * b[col];
        }
    }
    // The last unknown comes first, since x[1] needs x[2] and x[0] needs both.
    for (int row = 2; row >= 0; --row) {
        double sum = b[row];
        for (int k = row + 1; k < 3; ++k) {
            sum -= a[row][k] * x[k];
        }
        x[row] = sum / a[row][row];
    }
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

} // namespace bypass
