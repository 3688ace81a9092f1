/*
 * Merges a power net with a capacitor bank and computes the impedance the load sees. applyNet
 * comes first: it folds mounting inductance and bias derating into an effective bank, and the
 * calculations after it read only the resulting circuit. At one omega, branchAdmittance sums the
 * capacitor branches, loadImpedance adds shuntAdmittance to that sum, inverts it and puts the
 * spreading in series, and netImpedance chains these steps. NetCircuit::terms gives the same
 * elements as plain numbers, the form addNetTerms takes.
 */
#include "engine/net/power_net.h"

#include "engine/bank/resonance.h"

#include <cmath>

namespace bypass {

// A mounting inductance stated as 0 counts as nothing, and so does a part that gives only a cost
// or tolerance. A bias curve makes the net non-empty whether or not a rail voltage is set.
bool PowerNet::empty() const {
    if (vrm || plane || spreading) {
        return false;
    }
    if (mountingInductanceHenries && *mountingInductanceHenries != 0) {
        return false;
    }
    for (const NetPart& part : parts) {
        if ((part.mountingInductanceHenries && *part.mountingInductanceHenries != 0) ||
            !part.dcBias.empty()) {
            return false;
        }
    }
    return true;
}

// The curve must be in rising voltage order, since the ends are taken as the limits and the search
// stops at the first point that reaches volts. An empty curve gives 0.
double deratedCapacitance(const std::vector<std::pair<double, double>>& curve, double volts,
                          bool* extrapolated) {
    if (extrapolated) {
        *extrapolated = false;
    }
    if (curve.empty()) {
        return 0;
    }
    // A one-point curve gives its only value at every voltage, flagged as extrapolated unless
    // volts matches that point exactly.
    if (volts <= curve.front().first || curve.size() == 1) {
        if (extrapolated && volts != curve.front().first) {
            *extrapolated = volts < curve.front().first || curve.size() == 1;
        }
        return curve.front().second;
    }
    if (volts >= curve.back().first) {
        if (extrapolated && volts > curve.back().first) {
            *extrapolated = true;
        }
        return curve.back().second;
    }
    for (size_t i = 1; i < curve.size(); ++i) {
        const auto& [v1, c1] = curve[i];
        if (volts <= v1) {
            const auto& [v0, c0] = curve[i - 1];
            // Here volts lies above v0 and not above v1, so the divisor cannot be 0, even if the
            // curve repeats a voltage. Between 10 uF at 0 V and 6 uF at 5 V, 2 V gives 10 - 4 x
            // 0.4 = 8.4 uF.
            return c0 + (c1 - c0) * ((volts - v0) / (v1 - v0));
        }
    }
    return curve.back().second;
}

// Works in three passes: every entry gets the bank's values and the net's common mounting, then
// the parts override single entries, then the results go into the effective bank. The last pass
// must follow the parts, or their changes would not reach the sweep.
NetCircuit applyNet(const PowerNet& net, const CapacitorBank& bank, double valueCount) {
    NetCircuit circuit;
    circuit.vrm = net.vrm;
    circuit.plane = net.plane;
    circuit.spreading = net.spreading;
    circuit.effectiveBank = bank;
    circuit.valueCount = valueCount;
    const int last = lastBankSlot(valueCount);
    circuit.entries.assign(static_cast<size_t>(last) + 1, NetEntry{});
    for (int i = 1; i <= last; ++i) {
        NetEntry& entry = circuit.entries[static_cast<size_t>(i)];
        entry.capacitanceFarads = bank.capacitance[static_cast<size_t>(i)];
        entry.eslHenries = bank.inductance[static_cast<size_t>(i)];
        entry.mountingInductanceHenries = net.mountingInductanceHenries.value_or(0);
        entry.mountingSource =
            net.mountingInductanceHenries ? NetValueSource::Given : NetValueSource::Default;
    }
    // Parts are applied in order, each changing only what it states, so when two name the same
    // entry the later value wins. A part outside the bank's entries is passed over.
    for (const NetPart& part : net.parts) {
        if (part.entry < 1 || part.entry > last) {
            continue;
        }
        NetEntry& entry = circuit.entries[static_cast<size_t>(part.entry)];
        if (part.mountingInductanceHenries) {
            entry.mountingInductanceHenries = *part.mountingInductanceHenries;
            entry.mountingSource = NetValueSource::Given;
        }
        // Derating needs both a curve and a rail voltage; without either the entry keeps the
        // bank's capacitance.
        if (!part.dcBias.empty() && net.railVoltageVolts) {
            entry.capacitanceFarads =
                deratedCapacitance(part.dcBias, *net.railVoltageVolts, &entry.biasExtrapolated);
            entry.capacitanceSource = NetValueSource::FromBiasCurve;
        }
    }
    for (int i = 1; i <= last; ++i) {
        const NetEntry& entry = circuit.entries[static_cast<size_t>(i)];
        const auto slot = static_cast<size_t>(i);
        circuit.effectiveBank.capacitance[slot] = entry.capacitanceFarads;
        // Only a mounting inductance changes the bank's L, so a net without
        // one leaves the bank's bits as they are.
        if (entry.mountingInductanceHenries != 0) {
            circuit.effectiveBank.inductance[slot] =
                bank.inductance[slot] + entry.mountingInductanceHenries;
        }
        // The comparison is exact on purpose: an entry the net leaves alone keeps the resonant
        // frequency copied with the bank, bit for bit, instead of one computed again.
        if (circuit.effectiveBank.capacitance[slot] != bank.capacitance[slot] ||
            circuit.effectiveBank.inductance[slot] != bank.inductance[slot]) {
            circuit.effectiveBank.resonantFrequency[slot] = resonantFrequencyOf(
                circuit.effectiveBank.capacitance[slot], circuit.effectiveBank.inductance[slot]);
        }
    }
    return circuit;
}

// The flags tell an absent element from one whose values are 0.
NetTerms NetCircuit::terms() const {
    NetTerms net;
    if (vrm) {
        net.hasVrm = true;
        net.vrmResistance = vrm->resistanceOhms;
        net.vrmInductance = vrm->inductanceHenries;
    }
    if (plane) {
        net.hasPlane = true;
        net.planeCapacitance = plane->capacitanceFarads;
        net.planeLossTangent = plane->lossTangent;
    }
    if (spreading) {
        net.hasSpreading = true;
        net.spreadingResistance = spreading->resistanceOhms;
        net.spreadingInductance = spreading->inductanceHenries;
    }
    return net;
}

std::complex<double> shuntAdmittance(const NetCircuit& circuit, double omega) {
    std::complex<double> admittance{0, 0};
    if (circuit.vrm) {
        admittance += 1.0 / std::complex<double>(circuit.vrm->resistanceOhms,
                                                 omega * circuit.vrm->inductanceHenries);
    }
    if (circuit.plane) {
        const double c = circuit.plane->capacitanceFarads;
        admittance += std::complex<double>(omega * c * circuit.plane->lossTangent, omega * c);
    }
    return admittance;
}

std::complex<double> loadImpedance(const NetCircuit& circuit, double omega,
                                   std::complex<double> branchAdmittance) {
    const std::complex<double> total = branchAdmittance + shuntAdmittance(circuit, omega);
    std::complex<double> z = 1.0 / total;
    // The spreading lies between the whole parallel group and the load, so it is added as an
    // impedance, after the inversion.
    if (circuit.spreading) {
        z += std::complex<double>(circuit.spreading->resistanceOhms,
                                  omega * circuit.spreading->inductanceHenries);
    }
    return z;
}

std::complex<double> branchAdmittance(const NetCircuit& circuit, double omega) {
    std::complex<double> branches{0, 0};
    const CapacitorBank& bank = circuit.effectiveBank;
    const int last = lastBankSlot(circuit.valueCount);
    for (int i = 1; i <= last; ++i) {
        const auto slot = static_cast<size_t>(i);
        // An entry with count 0 adds nothing, and skipping it also avoids 0 / 0 if its branch
        // impedance is zero.
        if (bank.count[slot] == 0) {
            continue;
        }
        // The two reactances cancel at the branch's resonance and leave the resistance alone. Four
        // capacitors of 0.02 ohms then add 4 / 0.02 = 200 siemens, which is 0.005 ohms together.
        const std::complex<double> branch(bank.resistance[slot],
                                          omega * bank.inductance[slot] -
                                              1.0 / (omega * bank.capacitance[slot]));
        branches += bank.count[slot] / branch;
    }
    return branches;
}

std::complex<double> netImpedance(const NetCircuit& circuit, double omega) {
    return loadImpedance(circuit, omega, branchAdmittance(circuit, omega));
}

} // namespace bypass
