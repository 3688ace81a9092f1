/*
 * Takes a net circuit apart into regulator, plane and bank and gives the impedance of each as if
 * it stood alone. netContributors tells which of them the circuit has, and contributorImpedance
 * evaluates one of them at one omega. The spreading is not a contributor, so its series impedance
 * appears in none of the results.
 */
#include "engine/net/net_contributors.h"

#include <limits>

namespace bypass {

namespace {

// The counts decide, not the number of entries: a bank whose entries all have count 0 is left out.
bool bankHasCapacitors(const NetCircuit& circuit) {
    const int last = lastBankSlot(circuit.valueCount);
    for (int i = 1; i <= last; ++i) {
        if (circuit.effectiveBank.count[static_cast<size_t>(i)] != 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view contributorCaption(NetContributor contributor) {
    switch (contributor) {
    case NetContributor::Vrm:
        return "VRM alone";
    case NetContributor::Plane:
        return "plane alone";
    case NetContributor::Bank:
        return "bank alone";
    }
    return {};
}

std::vector<NetContributor> netContributors(const NetCircuit& circuit) {
    std::vector<NetContributor> contributors;
    if (circuit.vrm) {
        contributors.push_back(NetContributor::Vrm);
    }
    if (circuit.plane) {
        contributors.push_back(NetContributor::Plane);
    }
    if (bankHasCapacitors(circuit)) {
        contributors.push_back(NetContributor::Bank);
    }
    return contributors;
}

std::complex<double> contributorImpedance(const NetCircuit& circuit, NetContributor contributor,
                                          double omega) {
    switch (contributor) {
    case NetContributor::Vrm:
        if (circuit.vrm) {
            return {circuit.vrm->resistanceOhms, omega * circuit.vrm->inductanceHenries};
        }
        break;
    case NetContributor::Plane:
        if (circuit.plane) {
            // The loss tangent scales the susceptance into a parallel conductance: with wc = 2 and
            // a tangent of 0.05 the admittance is 0.1 + 2j, and its inverse about 0.025 - 0.499j
            // ohms.
            const double wc = omega * circuit.plane->capacitanceFarads;
            return 1.0 / std::complex<double>(wc * circuit.plane->lossTangent, wc);
        }
        break;
    case NetContributor::Bank:
        return 1.0 / branchAdmittance(circuit, omega);
    }
    // An element the net does not have is an open circuit.
    return {std::numeric_limits<double>::infinity(), 0};
}

} // namespace bypass
