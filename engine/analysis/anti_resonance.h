// What makes each anti-resonance peak of a run, and what would lower it: the
// two groups of capacitors whose self-resonances bracket the peak form a tank
// (one inductive, one capacitive there); its characteristic impedance and Q,
// the ESR that damps it critically, and the value that, resonating at the
// peak, splits it, each with the |Z| the engine computes for the changed bank.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/sweep/sweep.h"

#include <string>
#include <vector>

namespace bypass {

// Bank entries with the same capacitance, inductance and resistance, taken
// together: `count` capacitors in parallel.
struct BankGroup {
    std::vector<int> slotNumbers; // bank slots, in bank order
    double capacitanceFarads = 0;
    double inductanceHenries = 0;
    double resistanceOhms = 0;
    double count = 0; // summed over the slots
    double resonantFrequencyHz = 0;
    std::string notes; // of the first slot
};

struct ImpedancePeak {
    double frequencyHz = 0;
    double magnitudeOhms = 0;
};

struct AntiResonance {
    // The Max as the sweep found it.
    double frequencyHz = 0;
    double magnitudeOhms = 0;

    // Whether one group is inductive and another capacitive at the peak; the
    // rest is filled only then.
    bool bracketed = false;
    // Of the groups inductive at the peak, the one of largest admittance there,
    // and of those capacitive, the same: the two that carry the tank's current.
    BankGroup inductive, capacitive;

    // The tank: the loop through both groups, each count in parallel (L / n,
    // C x n, R / n), in series.
    double loopInductanceHenries = 0;
    double loopCapacitanceFarads = 0;
    double loopResistanceOhms = 0;
    double tankFrequencyHz = 0;             // 1 / (2 pi sqrt(L C))
    double characteristicImpedanceOhms = 0; // sqrt(L / C)
    double q = 0;                           // sqrt(L / C) / R

    // The highest |Z| of the bank as it is between the two groups'
    // self-resonances, found by a search finer than the sweep's grid there
    // (never below the Max itself).
    ImpedancePeak peakBetween;

    // Damping: the ESR of each capacitor of both groups that makes the loop
    // resistance 2 sqrt(L / C) (critical damping), and the bank's |Z| with it.
    double criticalEsrOhms = 0;
    double dampedAtPeakOhms = 0; // at the peak's frequency
    ImpedancePeak dampedPeakBetween;

    // Splitting: one capacitor self-resonant at the peak, with the smaller ESL
    // of the two groups and that group's ESR, added to the bank.
    double splitCapacitanceFarads = 0;
    double splitInductanceHenries = 0;
    double splitResistanceOhms = 0;
    bool splitEvaluated = false; // false when the bank has no free slot
    double splitAtPeakOhms = 0;
    ImpedancePeak splitPeakBetween;
};

struct AntiResonanceAnalysis {
    std::vector<AntiResonance> peaks; // one per Max, in order
    std::string error;                // empty on success
};

// The analysis of a completed run: its bank (values 1 .. valueCount), its
// range and the turning points its sweep reported, in their order.
// With a power net, the groups are those of the net's effective bank (C
// derated, L with its mounting) and every |Z| is the net's.
AntiResonanceAnalysis analyseAntiResonances(const CapacitorBank& bank, double valueCount,
                                            const SweepRange& range,
                                            const std::vector<TurningPoint>& turns,
                                            const NetCircuit* net = nullptr);

// The groups of identical entries among values 1 .. valueCount with a count
// above 0, in the order of their first slot.
std::vector<BankGroup> bankGroups(const CapacitorBank& bank, double valueCount);

// The highest |Z| of values 1 .. valueCount between two frequencies: the best
// of a logarithmic grid, refined around it by golden-section search.
ImpedancePeak highestImpedanceBetween(const CapacitorBank& bank, double valueCount, double fromHz,
                                      double toHz);

// The analysis as text, a paragraph per peak, lines ending with "\n".
std::string antiResonanceText(const AntiResonanceAnalysis& analysis);

} // namespace bypass
