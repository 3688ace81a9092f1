// The bound the sweep is measured against: the bank's two divisions per branch
// at every point, in AVX2 vectors, on a number of threads that each take one
// static share of the points, and nothing else: no frequency plan, no
// magnitude, no search for turning points, no curve.
#pragma once

#include "engine/sweep/admittance_kernel.h"

#include <cstdint>

namespace bypass {

// Susceptance and conductance at omega[0 .. points - 1]: the same operations in
// the same order as the program's kernels, so the same bits.
void referenceAdmittance(const BankColumns& bank, const double* omega, int points,
                         double* susceptance, double* conductance);

// Evaluates `points` angular frequencies from firstOmega over `decades`
// decades, as many in each decade and spread evenly inside it, as the sweep
// spreads them, on `threads` threads. Returns a sum of the results, so that
// none of the work can be left out.
double referenceSweep(const BankColumns& bank, double firstOmega, int decades, std::int64_t points,
                      unsigned threads);

// Whether referenceAdmittance gives the bits of the program's plain kernel on
// this bank; a reference that did less work would flatter the program.
bool referenceMatchesTheProgram(const BankColumns& bank);

} // namespace bypass
