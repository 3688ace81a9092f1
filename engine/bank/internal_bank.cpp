/*
 * Fills the bank with a built-in series of capacitors and totals their capacitance. Capacitance
 * and inductance come from buildInternalValues, which both the full build and the total shown to
 * the user go through, so the two agree. Slots count from 1, and lastBankSlot bounds each loop.
 */
#include "engine/bank/internal_bank.h"

#include "engine/bank/resonance.h"
#include "engine/numbers/number_format.h"

#include <cmath>

namespace bypass {

void buildInternalValues(CapacitorBank& bank, double valueCount) {
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        // Evaluated in this order (power, then the product, then the unit
        // factor) so the values are the same bits everywhere.
        double t = (i - 1) / (valueCount - 1);
        // k falls from 1 to 0.01, so capacitance runs from 0.1 uF to 1 nF and inductance from 10
        // nH to 0.1 nH. With three values the middle one has t = 0.5 and k = 0.1: 10 nF and 1 nH.
        double k = std::pow(0.01, t);
        bank.capacitance[i] = 1e-6 * (0.1 * k);
        bank.inductance[i] = 1e-9 * (10 * k);
    }
}

void buildInternalBank(CapacitorBank& bank, double valueCount, double capsPerValue,
                       double resistanceOhms) {
    buildInternalValues(bank, valueCount);
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        bank.resistance[i] = resistanceOhms;
        bank.count[i] = capsPerValue;
        bank.resonantFrequency[i] = resonantFrequencyOf(bank.capacitance[i], bank.inductance[i]);
    }
}

double internalTotalCapacitance(const CapacitorBank& bank, double valueCount, double capsPerValue) {
    double total = 0;
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        total = total + capsPerValue * bank.capacitance[i];
    }
    return total;
}

std::string totalCapacitanceText(double totalFarads) {
    return formatPattern(totalFarads * 1e6, "#######.####");
}

// Rewrites only capacitance and inductance in the bank; resistance, count and resonant frequency
// keep their earlier contents.
std::optional<std::string> updateTotalCapacitance(RunState& state, double valueCount,
                                                  double capsPerValue) {
    state.valueCount = valueCount;
    // One value would make t 0 / 0, so the count is stored but no values are built.
    if (valueCount == 1) {
        return std::nullopt;
    }
    buildInternalValues(state.bank, valueCount);
    return totalCapacitanceText(internalTotalCapacitance(state.bank, valueCount, capsPerValue));
}

} // namespace bypass
