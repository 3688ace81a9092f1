/*
 * Turns a bank's admittance into complex impedance, for one angular frequency or a list. An
 * evaluator fills its columns once at construction; each call then runs the portable kernel, adds
 * the net's terms if there are any, and inverts the sum.
 */
#include "engine/sweep/bank_complex_impedance.h"

#include <cmath>

namespace bypass {

ComplexImpedance impedanceFromAdmittance(double susceptance, double conductance) {
    const double b = susceptance;
    const double g = conductance;
    // For G = 3 and B = 4 this is 25, giving 0.12 - j0.16 ohms and magnitude 0.2. If both are 0,
    // the magnitude is infinite and the real part NaN.
    const double admittanceSquared = b * b + g * g;
    ComplexImpedance z;
    z.realOhms = g / admittanceSquared;
    z.imaginaryOhms = -b / admittanceSquared;
    z.magnitudeOhms = std::pow(admittanceSquared, -0.5);
    // For G = -1 and B = -1, atan would give -45 degrees where atan2 gives 135.
    z.phaseDegrees = g > 0 ? std::atan(-b / g) * 180 / pi : std::atan2(-b, g) * 180 / pi;
    return z;
}

BankImpedanceEvaluator::BankImpedanceEvaluator(const CapacitorBank& bank, double valueCount)
    : columns_(bank, valueCount) {}

BankImpedanceEvaluator::BankImpedanceEvaluator(const CapacitorBank& bank, double valueCount,
                                               const NetTerms& net)
    : columns_(bank, valueCount), net_(net) {}

BankImpedanceEvaluator::BankImpedanceEvaluator(const NetCircuit& circuit)
    : BankImpedanceEvaluator(circuit.effectiveBank, circuit.valueCount, circuit.terms()) {}

ComplexImpedance BankImpedanceEvaluator::at(double omega) const {
    double susceptance = 0;
    double conductance = 0;
    admittancePortable(columns_, &omega, 1, &susceptance, &conductance);
    if (net_.any()) {
        // Conductance goes first here but second in the kernel and in impedanceFromAdmittance;
        // swapped doubles would still compile.
        addNetTerms(net_, omega, conductance, susceptance);
    }
    return impedanceFromAdmittance(susceptance, conductance);
}

std::vector<ComplexImpedance> BankImpedanceEvaluator::at(const std::vector<double>& omegas) const {
    const int points = static_cast<int>(omegas.size());
    std::vector<double> susceptance(omegas.size());
    std::vector<double> conductance(omegas.size());
    // An empty list reaches the kernel as 0 points and yields an empty result.
    admittancePortable(columns_, omegas.data(), points, susceptance.data(), conductance.data());
    std::vector<ComplexImpedance> impedances;
    impedances.reserve(omegas.size());
    for (size_t p = 0; p < omegas.size(); ++p) {
        if (net_.any()) {
            addNetTerms(net_, omegas[p], conductance[p], susceptance[p]);
        }
        impedances.push_back(impedanceFromAdmittance(susceptance[p], conductance[p]));
    }
    return impedances;
}

} // namespace bypass
