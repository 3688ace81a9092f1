// The inner loop of the sweep: the bank's admittance at many angular
// frequencies. Every point sums its branches in bank order with the same
// operations in the same order, so every kernel gives the same bits.
#pragma once

#include "engine/bank/capacitor_bank.h"

#include <vector>

namespace bypass {

// The bank's values as contiguous columns, with the squares that every point
// needs worked out once.
struct BankColumns {
    std::vector<double> capacitance, inductance, resistance, count;
    std::vector<double> capacitanceSquared, resistanceSquared;

    BankColumns() = default; // empty, to be filled column by column
    BankColumns(const CapacitorBank& bank, double valueCount);
    size_t size() const { return capacitance.size(); }
};

struct BranchAdmittance {
    double conductance = 0;
    double susceptance = 0;
};

// The admittance of `count` identical series R-L-C branches at omega, by the
// same operations as the kernels.
inline BranchAdmittance branchAdmittance(double c, double l, double r, double count, double omega) {
    const double w2 = omega * omega;
    const double x = 1 - c * (l * w2);
    const double loss = (c * c) * ((r * r) * w2);
    const double s = x * x + loss;
    return {count * loss / (r * s), count * (x * (c * omega)) / s};
}

// Susceptance and conductance of the bank at omega[0 .. points - 1].
using AdmittanceKernel = void (*)(const BankColumns& bank, const double* omega, int points,
                                  double* susceptance, double* conductance);

void admittancePortable(const BankColumns& bank, const double* omega, int points,
                        double* susceptance, double* conductance);
#if defined(__x86_64__) || defined(__i386__)
// Four points per vector register; needs a processor with AVX2.
void admittanceAvx2(const BankColumns& bank, const double* omega, int points, double* susceptance,
                    double* conductance);
#endif

// The fastest kernel this processor runs.
AdmittanceKernel bestAdmittanceKernel();

} // namespace bypass
