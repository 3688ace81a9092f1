// libFuzzer target for the SPICE model reader: any bytes must give either a
// refusal with a reason and a line inside the text, or subcircuits that lay
// out (or are refused, again with a line) into circuits whose impedance is
// finite or refused, and whose fit is either refused or finite.
#include "engine/analysis/spice_model_part.h"
#include "engine/analysis/subcircuit_impedance.h"
#include "engine/files/spice_model.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    int lines = 1;
    for (char c : text) {
        lines += c == '\n';
    }
    const bypass::SpiceModelRead read = bypass::readSpiceModelText(text, "fuzz.lib");
    if (!read.error.empty()) {
        check(!read.reason.empty());
        check(read.errorLine >= 1 && read.errorLine <= lines);
        check(read.model.subcircuits.empty());
        return 0;
    }
    check(!read.model.subcircuits.empty());
    // A few points are enough to reach every branch of the solver.
    const std::vector<double> frequencies = bypass::logSpacedFrequencies(1e3, 1e10, 1);
    for (const bypass::SpiceSubcircuit* top : bypass::topSubcircuits(read.model)) {
        const bypass::FlatCircuit circuit =
            bypass::flattenSubcircuit(read.model, top->name, "fuzz.lib");
        if (!circuit.error.empty()) {
            check(circuit.errorLine >= 1 && circuit.errorLine <= lines);
            continue;
        }
        check(circuit.nodeCount >= 2);
        for (const bypass::FlatElement& element : circuit.elements) {
            check(element.value > 0 && std::isfinite(element.value));
            check(element.from != element.to);
            check(element.from < circuit.nodeCount && element.to < circuit.nodeCount);
        }
        const bypass::SubcircuitImpedance z = bypass::subcircuitImpedance(circuit, frequencies);
        if (z.error.empty()) {
            check(z.impedances.size() == frequencies.size());
            for (std::complex<double> value : z.impedances) {
                check(std::isfinite(value.real()) && std::isfinite(value.imag()));
            }
        }
    }
    bypass::SpiceModelPartOptions options;
    options.pointsPerDecade = 2;
    const bypass::SpiceModelParts parts = bypass::fitSpiceModel(read.model, "fuzz.lib", options);
    for (const bypass::SpiceModelPart& part : parts.parts) {
        check(part.part.fit.capacitance > 0 && std::isfinite(part.part.fit.capacitance));
        check(!part.part.listLine.empty());
    }
    return 0;
}
