/*
 * Solves the system by elimination applied to the matrix and the right side together, so the
 * factors are not kept for a second right side. Row swaps carry the right side along; column swaps
 * reorder the unknowns, which a permutation records. Back substitution then finds the unknowns in
 * permuted order, and a last pass puts them back in the caller's order. Mismatched sizes, a
 * missing pivot or a non-finite result give nullopt.
 */
#include "engine/analysis/complex_lu.h"

#include <cmath>
#include <numeric>
#include <utility>

namespace bypass {

namespace {

double size1(std::complex<double> value) {
    return std::abs(value.real()) + std::abs(value.imag());
}

} // namespace

std::optional<std::vector<std::complex<double>>>
solveComplexSystem(ComplexMatrix matrix, std::vector<std::complex<double>> rightSide) {
    const int n = matrix.size;
    if (static_cast<int>(rightSide.size()) != n) {
        return std::nullopt;
    }
    // columnOf[k]: the unknown that column k of the permuted matrix stands for.
    std::vector<int> columnOf(static_cast<size_t>(n));
    std::iota(columnOf.begin(), columnOf.end(), 0);
    for (int step = 0; step < n; ++step) {
        int pivotRow = step;
        int pivotColumn = step;
        // Below any real size, so a remainder of zeros ends at 0 and one of NaNs stays at -1; the
        // test after the search refuses both.
        double largest = -1;
        for (int row = step; row < n; ++row) {
            for (int column = step; column < n; ++column) {
                const double candidate = size1(matrix.at(row, column));
                if (candidate > largest) {
                    largest = candidate;
                    pivotRow = row;
                    pivotColumn = column;
                }
            }
        }
        if (!(largest > 0) || !std::isfinite(largest)) {
            return std::nullopt;
        }
        if (pivotRow != step) {
            for (int column = 0; column < n; ++column) {
                std::swap(matrix.at(step, column), matrix.at(pivotRow, column));
            }
            std::swap(rightSide[static_cast<size_t>(step)],
                      rightSide[static_cast<size_t>(pivotRow)]);
        }
        // Rows already finished are swapped too, because back substitution reads their entries
        // under the new column order.
        if (pivotColumn != step) {
            for (int row = 0; row < n; ++row) {
                std::swap(matrix.at(row, step), matrix.at(row, pivotColumn));
            }
            std::swap(columnOf[static_cast<size_t>(step)],
                      columnOf[static_cast<size_t>(pivotColumn)]);
        }
        const std::complex<double> pivot = matrix.at(step, step);
        for (int row = step + 1; row < n; ++row) {
            // The pivot is the largest entry left, so the factor's modulus is at most sqrt(2) and
            // elimination cannot magnify a row much.
            const std::complex<double> factor = matrix.at(row, step) / pivot;
            if (factor == std::complex<double>(0, 0)) {
                continue;
            }
            matrix.at(row, step) = 0;
            for (int column = step + 1; column < n; ++column) {
                matrix.at(row, column) -= factor * matrix.at(step, column);
            }
            rightSide[static_cast<size_t>(row)] -= factor * rightSide[static_cast<size_t>(step)];
        }
    }
    std::vector<std::complex<double>> permuted(static_cast<size_t>(n));
    // Runs upwards, since each row needs the unknowns of the columns to its right.
    for (int row = n - 1; row >= 0; --row) {
        std::complex<double> sum = rightSide[static_cast<size_t>(row)];
        for (int column = row + 1; column < n; ++column) {
            sum -= matrix.at(row, column) * permuted[static_cast<size_t>(column)];
        }
        permuted[static_cast<size_t>(row)] = sum / matrix.at(row, row);
    }
    std::vector<std::complex<double>> solution(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const std::complex<double> value = permuted[static_cast<size_t>(k)];
        if (!std::isfinite(value.real()) || !std::isfinite(value.imag())) {
            return std::nullopt;
        }
        // If only columns 0 and 2 were swapped, columnOf[0] is 2 and permuted[0] lands in
        // solution[2].
        solution[static_cast<size_t>(columnOf[static_cast<size_t>(k)])] = value;
    }
    return solution;
}

} // namespace bypass
