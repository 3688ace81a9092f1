#include "engine/bank/resonance.h"

#include "engine/bank/capacitor_bank.h"

#include <cmath>

namespace bypass {

namespace {

// numerator / (2 pi sqrt(unitFactor C L)), in this order of operations. With
// 1 and 1 it is 1 / (2 pi sqrt(C L)) to the bit.
double seriesResonance(double numerator, double unitFactor, double capacitance, double inductance) {
    return numerator / (2 * pi * std::sqrt(unitFactor * capacitance * inductance));
}

} // namespace

double resonantFrequencyOf(double capacitanceFarads, double inductanceHenries) {
    return seriesResonance(1, 1, capacitanceFarads, inductanceHenries);
}

double resonantFrequencyOfListValues(double capacitanceMicrofarads, double inductanceNanohenries) {
    return seriesResonance(1e8, 10, capacitanceMicrofarads, inductanceNanohenries);
}

} // namespace bypass
