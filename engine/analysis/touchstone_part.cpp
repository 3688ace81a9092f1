#include "engine/analysis/touchstone_part.h"

#include "engine/files/touchstone.h"

namespace bypass {

TouchstonePart fitTouchstonePart(const std::string& path, const TouchstonePartOptions& options) {
    TouchstonePart part;
    const std::string where = "Error in Touchstone file \"" + path + "\": ";
    TouchstoneRead read = readTouchstoneFile(path, options.ports);
    if (!read.error.empty()) {
        part.error = read.error;
        return part;
    }
    PartImpedance impedance = partImpedance(read.data, options.connection);
    if (!impedance.error.empty()) {
        part.error = where + impedance.error;
        return part;
    }
    return fitImpedancePart(impedance.frequencies, impedance.impedances, options,
                            listNameFromPath(path), where);
}

TouchstonePart fitImpedancePart(std::span<const double> frequencies,
                                std::span<const std::complex<double>> impedances,
                                const TouchstonePartOptions& options, const std::string& name,
                                const std::string& where) {
    TouchstonePart part;
    RlcFit fit = fitSeriesRlc(frequencies, impedances, options.band);
    if (!fit.error.empty()) {
        part.error = where + fit.error;
        return part;
    }
    ListLine line =
        formatListLine({options.count, fit.capacitance, fit.inductance, fit.resistance, name});
    if (!line.error.empty()) {
        part.error = where + line.error;
        return part;
    }
    part.fit = fit;
    part.listLine = line.text;
    part.summary = fitSummary(fit);
    return part;
}

} // namespace bypass
