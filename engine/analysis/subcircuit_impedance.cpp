#include "engine/analysis/subcircuit_impedance.h"

#include "engine/analysis/complex_lu.h"
#include "engine/bank/capacitor_bank.h"
#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

namespace {

using Complex = std::complex<double>;

// The equations at one angular frequency. Unknown k < nodes - 1 is the
// voltage of node k + 1, node 0 (the first port) is unknown 0, and node 1
// (the second port) is the reference without one; then one current per
// element, from its first node to its second, with its branch equation
// V(from) - V(to) - Z I = 0. An element's impedance, not its admittance,
// enters the equations: a capacitor near a short at 10 GHz or a milliohm
// resistor keeps its digits, as an inductor at kilohertz does.
class NodalEquations {
  public:
    NodalEquations(const FlatCircuit& circuit, double omega) {
        const int nodes = circuit.nodeCount - 1;
        matrix_ = ComplexMatrix(nodes + static_cast<int>(circuit.elements.size()));
        int current = nodes;
        for (const FlatElement& element : circuit.elements) {
            const int a = unknownOf(element.from);
            const int b = unknownOf(element.to);
            if (a >= 0) {
                matrix_.at(a, current) += 1.0;
                matrix_.at(current, a) += 1.0;
            }
            if (b >= 0) {
                matrix_.at(b, current) -= 1.0;
                matrix_.at(current, b) -= 1.0;
            }
            matrix_.at(current, current) -= elementImpedance(element, omega);
            ++current;
        }
    }

    std::optional<Complex> impedance() const {
        std::vector<Complex> rightSide(static_cast<size_t>(matrix_.size));
        rightSide[0] = 1.0; // 1 A into the first port (node 0, unknown 0)
        const auto solution = solveComplexSystem(matrix_, std::move(rightSide));
        if (!solution) {
            return std::nullopt;
        }
        return (*solution)[0];
    }

  private:
    static int unknownOf(int node) { return node == 1 ? -1 : (node == 0 ? 0 : node - 1); }

    static Complex elementImpedance(const FlatElement& element, double omega) {
        switch (element.kind) {
        case 'R':
            return {element.value, 0};
        case 'L':
            return {0, omega * element.value};
        default:
            return {0, -1.0 / (omega * element.value)};
        }
    }

    ComplexMatrix matrix_;
};

} // namespace

SubcircuitImpedance subcircuitImpedance(const FlatCircuit& circuit,
                                        std::span<const double> frequencies,
                                        const EvaluationWatch& watch) {
    SubcircuitImpedance result;
    if (!circuit.error.empty() || circuit.nodeCount < 2) {
        result.error = "the circuit cannot be solved";
        return result;
    }
    result.frequencies.reserve(frequencies.size());
    result.impedances.reserve(frequencies.size());
    for (double hertz : frequencies) {
        if (watch.stop != nullptr && watch.stop->load()) {
            SubcircuitImpedance stopped;
            stopped.stopped = true;
            return stopped;
        }
        if (!(hertz > 0) || !std::isfinite(hertz)) {
            return {{}, {}, "the frequency " + shortestNumberText(hertz) + " Hz is not above 0"};
        }
        const std::optional<Complex> z = NodalEquations(circuit, 2 * pi * hertz).impedance();
        if (!z) {
            return {{},
                    {},
                    "at " + shortestNumberText(hertz) +
                        " Hz the circuit's equations have no single solution (an ideal "
                        "resonance without loss)"};
        }
        result.frequencies.push_back(hertz);
        result.impedances.push_back(*z);
        if (watch.pointDone) {
            watch.pointDone(result.frequencies.size());
        }
    }
    return result;
}

std::vector<double> logSpacedFrequencies(double lowHz, double highHz, int pointsPerDecade) {
    if (!(lowHz > 0) || !(highHz >= lowHz) || pointsPerDecade < 1) {
        return {};
    }
    const double low = std::log10(lowHz);
    const double decades = std::log10(highHz) - low;
    // The fewest steps that keep each within 1 / pointsPerDecade of a decade;
    // a band of whole decades gets exactly pointsPerDecade per decade.
    const double steps = std::ceil(decades * pointsPerDecade - 1e-9);
    const int count = steps < 1 ? 1 : static_cast<int>(steps);
    std::vector<double> frequencies;
    frequencies.reserve(static_cast<size_t>(count) + 1);
    frequencies.push_back(lowHz);
    for (int j = 1; j < count; ++j) {
        frequencies.push_back(
            std::pow(10.0, low + decades * (static_cast<double>(j) / static_cast<double>(count))));
    }
    if (highHz > lowHz) {
        frequencies.push_back(highHz);
    }
    return frequencies;
}

} // namespace bypass
