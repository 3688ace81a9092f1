// Frequencies as the sweep forms them, so that other outputs evaluate the bank
// at exactly the sweep's angular frequencies and get the sweep's bits.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/sweep/sweep.h"

#include <string>
#include <vector>

namespace bypass {

// 10^startExponent Hz times a decade multiplier m. The sweep computes the
// frequency as start x m and the angular frequency as start x (m x 2 pi); a
// frequency in hertz alone does not give back the same angular frequency.
struct SweepFrequency {
    double startHz = 1;
    double multiplier = 1;

    double hertz() const { return startHz * multiplier; }
    double omega() const { return startHz * (multiplier * (2 * pi)); }
};

// 10^exponent, exactly, for exponents 0 .. 10.
double exactPowerOfTen(int exponent);

struct LocatedTurningPoints {
    std::vector<SweepFrequency> frequencies; // one per turning point, in order
    std::string error;                       // empty on success
};

// Finds the sweep point of each turning point of a sweep over `range`: the
// point whose frequency in MHz, start x m / 10^6, is the turning point's. The
// sweep's frequency plan is walked once, so the turning points must be in
// increasing frequency, as the sweep hands them out. A turning point that is
// not a point of this sweep is an error.
LocatedTurningPoints locateTurningPoints(const SweepRange& range,
                                         const std::vector<TurningPoint>& turns);

} // namespace bypass
