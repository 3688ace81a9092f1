// One point of an impedance curve for other programs: its frequency, the
// complex impedance there and, at a turning point's frequency, its kind.
#pragma once

#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep.h"

#include <optional>

namespace bypass {

struct ImpedancePoint {
    double frequencyHz = 0;
    ComplexImpedance impedance;
    std::optional<TurnKind> turningPoint; // set at a turning point's frequency
};

} // namespace bypass
