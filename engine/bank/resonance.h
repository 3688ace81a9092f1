// A capacitor's self-resonant frequency, 1 / (2 pi sqrt(L C)).
#pragma once

namespace bypass {

// For C in farads and L in henries, in hertz.
double resonantFrequencyOf(double capacitanceFarads, double inductanceHenries);

// For C in microfarads and L in nanohenries, as a list file gives them: the
// same formula with the units' powers of ten taken out of the root, 10^8 /
// (2 pi sqrt(10 C L)), which is how list-file banks have always been
// computed (it differs from the farad form in the last bit about half the time).
double resonantFrequencyOfListValues(double capacitanceMicrofarads, double inductanceNanohenries);

} // namespace bypass
