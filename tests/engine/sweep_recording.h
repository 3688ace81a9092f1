// Test helpers: banks built in one line, and a sweep outlet that keeps the
// turning points and the curve points at chosen frequencies.
#pragma once

#include "engine/bank/internal_bank.h"
#include "engine/bank/resonance.h"
#include "engine/sweep/sweep.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace bypass::testing_support {

inline std::unique_ptr<CapacitorBank> internalBankOf(double n, double m, double r) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, n, m, r);
    return bank;
}

struct Capacitor {
    double count, capacitanceFarads, inductanceHenries, resistanceOhms;
};

inline std::unique_ptr<CapacitorBank> bankOf(const std::vector<Capacitor>& capacitors) {
    auto bank = std::make_unique<CapacitorBank>();
    int slot = 0;
    for (const Capacitor& c : capacitors) {
        ++slot;
        bank->count[slot] = c.count;
        bank->capacitance[slot] = c.capacitanceFarads;
        bank->inductance[slot] = c.inductanceHenries;
        bank->resistance[slot] = c.resistanceOhms;
        bank->resonantFrequency[slot] =
            resonantFrequencyOf(c.capacitanceFarads, c.inductanceHenries);
    }
    return bank;
}

// Keeps every turning point, and the magnitude of every curve point whose
// frequency is one of `watched`.
struct SweepRecording : SweepOutlets {
    std::set<double> watched;
    std::map<double, double> magnitudeAt;
    std::vector<TurningPoint> turns;
    std::vector<double> curveFrequencies; // only when keepCurve is set
    bool keepCurve = false;

    void curveStart(double, double) override {}
    void curvePoint(double f, double z) override {
        if (watched.count(f) != 0) {
            magnitudeAt[f] = z;
        }
        if (keepCurve) {
            curveFrequencies.push_back(f);
        }
    }
    void turningPoint(const TurningPoint& point) override { turns.push_back(point); }
    void resonanceList(const std::vector<double>&) override {}
};

} // namespace bypass::testing_support
