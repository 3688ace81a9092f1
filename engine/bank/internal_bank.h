// The standard bank generated from three numbers: N values spaced evenly on a
// logarithmic scale from 0.1 uF / 10 nH down to 0.001 uF / 0.1 nH.
#pragma once

#include "engine/bank/capacitor_bank.h"

#include <optional>
#include <string>

namespace bypass {

// Capacitances and inductances of values 1 .. N (slots above 500 are never
// written). N must not be 1: the spacing divides by N - 1.
void buildInternalValues(CapacitorBank& bank, double valueCount);

// The whole internal bank: values as above, every value with resistance R and
// count M, and each value's self-resonant frequency.
void buildInternalBank(CapacitorBank& bank, double valueCount, double capsPerValue,
                       double resistanceOhms);

// Sum of M x capacitance over values 1 .. N, in farads, in the order of the values.
double internalTotalCapacitance(const CapacitorBank& bank, double valueCount, double capsPerValue);

// The total as the main window shows it: microfarads with the pattern "#######.####".
std::string totalCapacitanceText(double totalFarads);

// The main window's total-capacitance rule, run on every change of the number
// of values or of capacitors per value: sets valueCount to N, rebuilds the
// capacitances and inductances and returns the new total text. For N = 1 the
// spacing is undefined, so nothing changes and the result is empty.
std::optional<std::string> updateTotalCapacitance(RunState& state, double valueCount,
                                                  double capsPerValue);

} // namespace bypass
