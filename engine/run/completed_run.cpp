/*
 * Builds the inputs record from the settings, taking the exponents and the sweep step from
 * sweptRange but the selected step from the settings themselves.
 */
#include "engine/run/completed_run.h"

#include <utility>

namespace bypass {

RunInputs runInputsOf(const RunSettings& settings, std::string programVersion, std::string comments,
                      std::optional<double> targetOhms) {
    const SweepRange swept = sweptRange(settings);
    RunInputs inputs;
    inputs.programVersion = std::move(programVersion);
    inputs.mode = settings.mode;
    // Fields of the other mode keep their defaults, 0 or an empty name, so readers must look at
    // mode before using them.
    if (settings.mode == RunMode::InternalBank) {
        inputs.requestedValueCount = settings.requestedValueCount;
        inputs.capsPerValue = settings.capsPerValue;
        inputs.resistanceOhms = settings.resistanceOhms;
    } else {
        inputs.listFileName = settings.inputFileName;
    }
    inputs.reportFileName = settings.outputFileName;
    inputs.startExponent = swept.startExponent;
    inputs.endExponent = swept.endExponent;
    inputs.selectedStepFraction = settings.stepFraction;
    inputs.sweepStepFraction = swept.stepFraction;
    inputs.comments = std::move(comments);
    inputs.targetImpedanceOhms = targetOhms;
    return inputs;
}

} // namespace bypass
