// Records of completed runs made in a test, without a run.
#pragma once

#include "engine/run/completed_run.h"

#include <optional>
#include <utility>
#include <vector>

namespace bypass::testing_support {

// The record of a run with these inputs over values 1 .. valueCount of the
// bank, swept over their range with the step the sweep used.
inline CompletedRun completedRun(const RunInputs& inputs, const CapacitorBank& bank,
                                 double valueCount, std::vector<TurningPoint> turningPoints,
                                 std::optional<ComplianceResult> compliance = std::nullopt) {
    CompletedRun run;
    run.inputs = inputs;
    run.bank = bank;
    run.valueCount = valueCount;
    run.range = {inputs.startExponent, inputs.endExponent, inputs.sweepStepFraction};
    run.turningPoints = std::move(turningPoints);
    run.compliance = std::move(compliance);
    return run;
}

} // namespace bypass::testing_support
