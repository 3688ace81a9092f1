// Nets for the transient tests, made in code: a bank of parts and the VRM,
// plane and spreading around it.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"

#include <optional>
#include <random>
#include <vector>

namespace bypass {

struct TestPart {
    double capacitance; // farads
    double inductance;  // henries (ESL and mounting)
    double resistance;  // ohms
    double count = 1;
};

struct TestNet {
    double vrmResistance = 1e-3;
    double vrmInductance = 1e-9;
    bool hasVrm = true;
    std::optional<double> planeCapacitance;
    double planeLossTangent = 0;
    std::optional<SpreadingModel> spreading;
    std::vector<TestPart> parts;
};

inline NetCircuit testCircuit(const TestNet& net) {
    PowerNet power;
    if (net.hasVrm) {
        power.vrm = VrmModel{net.vrmResistance, net.vrmInductance, NetValueSource::Given, {}};
    }
    if (net.planeCapacitance) {
        PlaneModel plane;
        plane.capacitanceFarads = *net.planeCapacitance;
        plane.lossTangent = net.planeLossTangent;
        power.plane = plane;
    }
    power.spreading = net.spreading;
    CapacitorBank bank;
    for (size_t i = 0; i < net.parts.size(); ++i) {
        bank.capacitance[i + 1] = net.parts[i].capacitance;
        bank.inductance[i + 1] = net.parts[i].inductance;
        bank.resistance[i + 1] = net.parts[i].resistance;
        bank.count[i + 1] = net.parts[i].count;
    }
    return applyNet(power, bank, static_cast<double>(net.parts.size()));
}

// Parts of the usual sizes (1 nF to 100 uF), drawn with a fixed seed.
inline std::vector<TestPart> randomParts(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<TestPart> parts;
    for (int i = 0; i < count; ++i) {
        const double c = std::pow(10.0, -9 + 5 * unit(random));
        const double l = (0.3 + 1.5 * unit(random)) * 1e-9;
        const double r = std::pow(10.0, -3 + 1.5 * unit(random));
        parts.push_back({c, l, r, std::floor(1 + 4 * unit(random))});
    }
    return parts;
}

} // namespace bypass
