// Dense complex linear systems A x = b, solved by LU factorisation with
// complete pivoting: at each step the largest remaining entry (by |re| + |im|)
// becomes the pivot, so that equations of very different scales (node
// currents beside inductor voltages) keep their digits.
#pragma once

#include <complex>
#include <optional>
#include <vector>

namespace bypass {

// A square matrix, row by row.
struct ComplexMatrix {
    int size = 0;
    std::vector<std::complex<double>> entries; // size x size

    explicit ComplexMatrix(int n = 0)
        : size(n), entries(static_cast<size_t>(n) * static_cast<size_t>(n)) {}
    std::complex<double>& at(int row, int column) {
        return entries[static_cast<size_t>(row) * static_cast<size_t>(size) +
                       static_cast<size_t>(column)];
    }
    const std::complex<double>& at(int row, int column) const {
        return entries[static_cast<size_t>(row) * static_cast<size_t>(size) +
                       static_cast<size_t>(column)];
    }
};

// The solution, or nullopt when the matrix is singular (a pivot of 0) or the
// solution is not finite. The matrix is taken by value and overwritten.
std::optional<std::vector<std::complex<double>>>
solveComplexSystem(ComplexMatrix matrix, std::vector<std::complex<double>> rightSide);

} // namespace bypass
