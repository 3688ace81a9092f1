// The bank's complex impedance, from the sweep's admittance kernel and with
// the sweep's operations, so that its magnitude and phase are the sweep's bits
// at the same angular frequency.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/sweep/admittance_kernel.h"

#include <vector>

namespace bypass {

struct ComplexImpedance {
    double realOhms = 0;
    double imaginaryOhms = 0; // positive where the bank is inductive
    double magnitudeOhms = 0; // (B^2 + G^2)^(-1/2), the sweep's |Z|
    // arctan(-B / G) x 180 / pi, the sweep's phase, where the conductance G is
    // positive; for a bank with negative resistance (G < 0) the true angle of
    // the impedance, beyond +-90 degrees.
    double phaseDegrees = 0;
};

// The impedance from the bank's susceptance B and conductance G: Z = 1 / (G + jB).
ComplexImpedance impedanceFromAdmittance(double susceptance, double conductance);

// Values 1 .. valueCount of one bank, ready to be evaluated at many frequencies;
// with a net, the bank's branches and then the net's other elements, as the
// sweep evaluates them.
class BankImpedanceEvaluator {
  public:
    BankImpedanceEvaluator(const CapacitorBank& bank, double valueCount);
    BankImpedanceEvaluator(const CapacitorBank& bank, double valueCount, const NetTerms& net);
    // The circuit's effective bank and its terms.
    explicit BankImpedanceEvaluator(const NetCircuit& circuit);

    ComplexImpedance at(double omega) const;
    std::vector<ComplexImpedance> at(const std::vector<double>& omegas) const;

  private:
    BankColumns columns_;
    NetTerms net_;
};

} // namespace bypass
