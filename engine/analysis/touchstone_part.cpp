/*
 * Makes a capacitor list line from measured or computed impedance. The file route reads the
 * Touchstone data, reduces it to one impedance curve and passes that to fitImpedancePart, which
 * fits, formats and summarises, and which other sources of a curve can call directly.
 */
#include "engine/analysis/touchstone_part.h"

#include "engine/files/touchstone.h"

namespace bypass {

TouchstonePart fitTouchstonePart(const std::string& path, const TouchstonePartOptions& options) {
    TouchstonePart part;
    auto refuse = [&](std::string reason) {
        part.error = FileProblem{"Error in Touchstone file", path, 0, std::move(reason)}.message();
        return part;
    };
    TouchstoneRead read = readTouchstoneFile(path, options.ports);
    if (read.problem) {
        part.error = read.problem->message();
        return part;
    }
    PartImpedance impedance = partImpedance(read.data, options.connection);
    if (!impedance.error.empty()) {
        return refuse(impedance.error);
    }
    return fitImpedancePart(impedance.frequencies, impedance.impedances, options,
                            listNameFromPath(path), {"Error in Touchstone file", path, 0, ""});
}

TouchstonePart fitImpedancePart(std::span<const double> frequencies,
                                std::span<const std::complex<double>> impedances,
                                const TouchstonePartOptions& options, const std::string& name,
                                const FileProblem& where) {
    TouchstonePart part;
    // Works on a copy of where and appends, so a caller's prefix such as a subcircuit's name stays
    // in front of the reason.
    auto refuse = [&](const std::string& reason) {
        FileProblem problem = where;
        problem.reason += reason;
        part.error = problem.message();
        return part;
    };
    RlcFit fit = fitSeriesRlc(frequencies, impedances, options.band, options.method);
    if (!fit.error.empty()) {
        return refuse(fit.error);
    }
    ListLine line =
        formatListLine({options.count, fit.capacitance, fit.inductance, fit.resistance, name});
    if (!line.error.empty()) {
        return refuse(line.error);
    }
    // Filled in only once both the fit and the line have succeeded; a refused part carries nothing
    // but its error.
    part.fit = fit;
    part.listLine = line.text;
    part.summary = fitSummary(fit);
    return part;
}

} // namespace bypass
