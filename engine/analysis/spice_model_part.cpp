/*
 * Turns the subcircuits of a SPICE model into fitted capacitor list lines. One set of log-spaced
 * frequencies is made for the whole call, then each chosen subcircuit is flattened, evaluated at
 * those points and handed to the fit that Touchstone data also goes through. The result is all or
 * nothing: the first refusal, or a raised stop flag, drops the parts already fitted.
 */
#include "engine/analysis/spice_model_part.h"

#include "engine/analysis/subcircuit_impedance.h"
#include "engine/files/file_problem.h"
#include "engine/files/spice_model.h"
#include "engine/numbers/number_text.h"

namespace bypass {

SpiceModelParts fitSpiceModelParts(const std::string& path, const SpiceModelPartOptions& options) {
    const SpiceModelRead read = readSpiceModelFile(path);
    if (!read.error.empty()) {
        SpiceModelParts refused;
        refused.error = read.error;
        return refused;
    }
    return fitSpiceModel(read.model, path, options);
}

SpiceModelParts fitSpiceModel(const SpiceModel& model, const std::string& fileName,
                              const SpiceModelPartOptions& options) {
    SpiceModelParts result;
    // Builds a fresh result, so the point count and parts gathered so far never travel with an
    // error.
    auto refuse = [&](std::string message) {
        SpiceModelParts refused;
        refused.error = std::move(message);
        return refused;
    };
    auto refuseFile = [&](std::int64_t line, std::string reason) {
        return refuse(spiceModelRefusal(fileName, line, std::move(reason)).error);
    };
    const FitBand band =
        options.band.value_or(FitBand{defaultModelBandLowHz, defaultModelBandHighHz});
    // Tested ahead of logSpacedFrequencies, which would answer such a band with an empty list and
    // so with the vaguer message below. The negated form also refuses NaN.
    if (!(band.lowHz > 0)) {
        return refuseFile(0, "the fit band of a model must begin above 0 Hz");
    }
    const std::vector<double> frequencies =
        logSpacedFrequencies(band.lowHz, band.highHz, options.pointsPerDecade);
    // Empty when the high end lies below the low end or pointsPerDecade is under 1.
    if (frequencies.empty()) {
        return refuseFile(0, "the fit band holds no frequencies");
    }
    // The defaults span 7 decades at 200 points each: 1400 steps, so 1401 points. The first and
    // last are the exact band ends, not rounded powers.
    result.pointCount = frequencies.size();
    result.lowHz = frequencies.front();
    result.highHz = frequencies.back();

    std::vector<const SpiceSubcircuit*> chosen;
    if (!options.subcircuit.empty()) {
        const SpiceSubcircuit* named = model.find(options.subcircuit);
        if (named == nullptr) {
            return refuseFile(std::max(model.lineCount, 1),
                              "the file holds no subcircuit named \"" +
                                  printableName(options.subcircuit) + "\"");
        }
        chosen.push_back(named);
    } else {
        chosen = topSubcircuits(model);
    }
    // The points are every point of the band, as in a file that holds just them.
    TouchstonePartOptions fitOptions;
    // The band stays unset, so the fit gets no limits beyond the points themselves.
    fitOptions.count = options.count;
    fitOptions.method = options.method;
    const size_t pointsTotal = frequencies.size() * chosen.size();
    size_t pointsBefore = 0; // of the parts before this one
    EvaluationWatch watch;
    watch.stop = options.stop;
    if (options.progress) {
        // pointsBefore is captured by reference, so the count runs on across subcircuits: with two
        // of 1401 points, the first point of the second reports 1402 of 2802.
        watch.pointDone = [&](size_t done) { options.progress(pointsBefore + done, pointsTotal); };
    }
    for (const SpiceSubcircuit* subcircuit : chosen) {
        const FlatCircuit circuit = flattenSubcircuit(model, subcircuit->name, fileName);
        if (!circuit.error.empty()) {
            return refuse(circuit.error);
        }
        const std::string subject = "the subcircuit \"" + printableName(subcircuit->name) + "\": ";
        const SubcircuitImpedance impedance = subcircuitImpedance(circuit, frequencies, watch);
        // Only after the evaluation, because pointDone adds pointsBefore while it runs.
        pointsBefore += frequencies.size();
        if (impedance.stopped) {
            SpiceModelParts stopped;
            stopped.stopped = true;
            return stopped;
        }
        if (!impedance.error.empty()) {
            return refuseFile(subcircuit->line, subject + impedance.error);
        }
        // The reason so far is just the subject; fitImpedancePart appends what went wrong to it.
        const FileProblem where{"Error in SPICE model file", fileName, subcircuit->line, subject};
        SpiceModelPart part;
        part.subcircuit = subcircuit->name;
        part.part = fitImpedancePart(impedance.frequencies, impedance.impedances, fitOptions,
                                     subcircuit->name, where);
        if (!part.part.error.empty()) {
            return refuse(part.part.error);
        }
        result.parts.push_back(std::move(part));
    }
    return result;
}

// Meant for a successful result: a refused or stopped one holds zeros in these fields.
std::string modelPointsText(const SpiceModelParts& parts) {
    return std::to_string(parts.pointCount) + " points from " + shortestNumberText(parts.lowHz) +
           " to " + shortestNumberText(parts.highHz) + " Hz";
}

} // namespace bypass
