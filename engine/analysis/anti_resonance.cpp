/*
 * Explains each maximum of a swept impedance as a parallel resonance (a tank) between capacitors
 * that are already inductive at that frequency and others that are still capacitive. Turning
 * points are first placed in frequency and equal capacitors merged into groups; then each maximum
 * gets its tank, and two remedies are tried by evaluating a changed copy of the bank. The remedies
 * read the groups and loop values stored when the tank was named, so that step must come first and
 * must have succeeded. The finished analysis, or its error, is turned into text separately.
 */
#include "engine/analysis/anti_resonance.h"

#include "engine/bank/internal_bank.h"
#include "engine/bank/resonance.h"
#include "engine/numbers/number_text.h"
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/sweep_frequency.h"

#include <cmath>
#include <memory>

namespace bypass {

namespace {

constexpr double twoPi = 2 * pi;

// The best of a logarithmic grid from fromHz to toHz, refined around it, or
// `known` (a point already evaluated in between) when that is higher.
ImpedancePeak highestBetween(const BankImpedanceEvaluator& evaluator, double fromHz, double toHz,
                             const ImpedancePeak& known = {}) {
    // 513 points make 512 equal steps with both ends included. Over one decade neighbours are a
    // factor of 10^(1/512) apart, about 0.45 %. Both frequencies must be above zero for the
    // logarithms.
    constexpr int gridPoints = 513;
    const double lowLog = std::log10(fromHz);
    const double highLog = std::log10(toHz);
    std::vector<double> logs(gridPoints);
    std::vector<double> omegas(gridPoints);
    for (int i = 0; i < gridPoints; ++i) {
        logs[i] = lowLog + (highLog - lowLog) * i / (gridPoints - 1);
        omegas[i] = std::pow(10.0, logs[i]) * twoPi;
    }
    const std::vector<ComplexImpedance> grid = evaluator.at(omegas);
    int best = 0;
    for (int i = 1; i < gridPoints; ++i) {
        // The strict comparison keeps the lowest frequency when magnitudes tie.
        if (grid[i].magnitudeOhms > grid[best].magnitudeOhms) {
            best = i;
        }
    }
    ImpedancePeak peak{std::pow(10.0, logs[best]), grid[best].magnitudeOhms};
    // The known point only raises the value to beat; the refinement below still centres on the
    // best grid point.
    if (known.magnitudeOhms > peak.magnitudeOhms) {
        peak = known;
    }

    // Between the grid neighbours of the best point the magnitude has one
    // maximum at this spacing; golden sections close in on it.
    const auto magnitudeAt = [&evaluator, &peak](double logHz) {
        const double hertz = std::pow(10.0, logHz);
        const double magnitude = evaluator.at(hertz * twoPi).magnitudeOhms;
        // Every probe can raise the result, so the search never returns less than the grid's best
        // or the known point, even if the bracket holds more than one maximum.
        if (magnitude > peak.magnitudeOhms) {
            peak = {hertz, magnitude};
        }
        return magnitude;
    };
    // About 0.618, the ratio whose square is 1 minus itself. That lets one inner point of the old
    // bracket serve again in the new one, so each round costs a single evaluation.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    // At either end of the grid the missing neighbour is replaced by the end itself, so the
    // bracket never leaves the range asked for.
    double a = logs[best > 0 ? best - 1 : 0];
    double b = logs[best + 1 < gridPoints ? best + 1 : gridPoints - 1];
    double c = b - ratio * (b - a);
    double d = a + ratio * (b - a);
    double zc = magnitudeAt(c);
    double zd = magnitudeAt(d);
    // Each round keeps 0.618 of the bracket; after 60 rounds about 3e-13 of its width is left.
    for (int iteration = 0; iteration < 60; ++iteration) {
        // The higher inner point stays inside the bracket: if c wins, the part above d is dropped
        // and c becomes the new d; otherwise the part below c goes and d becomes the new c.
        if (zc > zd) {
            b = d;
            d = c;
            zd = zc;
            c = b - ratio * (b - a);
            zc = magnitudeAt(c);
        } else {
            a = c;
            c = d;
            zc = zd;
            d = a + ratio * (b - a);
            zd = magnitudeAt(d);
        }
    }
    return peak;
}

// A group's admittance magnitude at omega: count / |R + j(omega L - 1 / (omega C))|.
double groupAdmittance(const BankGroup& group, double omega) {
    const double reactance =
        omega * group.inductanceHenries - 1 / (omega * group.capacitanceFarads);
    return group.count / std::hypot(group.resistanceOhms, reactance);
}

// Picks, on each side of resonance, the group that carries the most current at omega, as those two
// dominate the loop. If either side has no group, the peak is left without a tank and its loop
// values stay unset.
void nameTank(AntiResonance& peak, const std::vector<BankGroup>& groups, double omega) {
    const BankGroup* inductive = nullptr;
    const BankGroup* capacitive = nullptr;
    double inductiveAdmittance = 0;
    double capacitiveAdmittance = 0;
    for (const BankGroup& group : groups) {
        // The branch's reactance sign: 1 - C L omega^2 is negative above its
        // self-resonance (inductive) and positive below it (capacitive).
        const double x = 1 - group.capacitanceFarads * (group.inductanceHenries * (omega * omega));
        const double admittance = groupAdmittance(group, omega);
        // A group exactly at its self-resonance has x = 0 and counts for neither side.
        if (x < 0 && admittance > inductiveAdmittance) {
            inductive = &group;
            inductiveAdmittance = admittance;
        } else if (x > 0 && admittance > capacitiveAdmittance) {
            capacitive = &group;
            capacitiveAdmittance = admittance;
        }
    }
    if (inductive == nullptr || capacitive == nullptr) {
        return;
    }
    peak.bracketed = true;
    peak.inductive = *inductive;
    peak.capacitive = *capacitive;
    const BankGroup& li = *inductive;
    const BankGroup& ci = *capacitive;
    // Capacitors within a group are in parallel and the two groups are in series round the loop.
    // Two of 1 nH and 10 uF with one of 0.5 nH and 0.1 uF give 0.5 + 0.5 = 1 nH, and 20 uF in
    // series with 0.1 uF, about 0.0995 uF.
    peak.loopInductanceHenries = li.inductanceHenries / li.count + ci.inductanceHenries / ci.count;
    peak.loopCapacitanceFarads =
        1 / (1 / (li.capacitanceFarads * li.count) + 1 / (ci.capacitanceFarads * ci.count));
    peak.loopResistanceOhms = li.resistanceOhms / li.count + ci.resistanceOhms / ci.count;
    peak.tankFrequencyHz =
        1 / (twoPi * std::sqrt(peak.loopInductanceHenries * peak.loopCapacitanceFarads));
    // For the 1 nH and 0.0995 uF loop this is about 0.1 ohm; with a loop resistance of 0.01 ohm, Q
    // is about 10.
    peak.characteristicImpedanceOhms =
        std::sqrt(peak.loopInductanceHenries / peak.loopCapacitanceFarads);
    peak.q = peak.characteristicImpedanceOhms / peak.loopResistanceOhms;
}

// Needs a peak with its tank already named. It tries each remedy on a copy of the bank, leaving
// the caller's bank untouched, and records both the impedance at the old peak and the highest one
// in the window, because a remedy can lower the peak yet raise another nearby.
void suggestRemedies(AntiResonance& peak, const CapacitorBank& bank, double valueCount,
                     const SweepFrequency& at, const NetTerms& net) {
    // At the peak the inductive group is above its self-resonance and the capacitive group below
    // its own, so these two resonances enclose the peak, lower end first.
    const double fromHz = peak.inductive.resonantFrequencyHz;
    const double toHz = peak.capacitive.resonantFrequencyHz;
    const double omega = at.omega();
    peak.peakBetween = highestBetween(BankImpedanceEvaluator(bank, valueCount, net), fromHz, toHz,
                                      {peak.frequencyHz, peak.magnitudeOhms});

    // Critical damping of the loop: R / n_inductive + R / n_capacitive = 2 sqrt(L / C).
    peak.criticalEsrOhms = 2 * peak.characteristicImpedanceOhms /
                           (1 / peak.inductive.count + 1 / peak.capacitive.count);
    // With sqrt(L/C) of 0.1 ohm and counts of 2 and 1, the ESR is 0.2 / (0.5 + 1) = 0.133 ohm, and
    // the loop then holds 0.067 + 0.133 = 0.2 ohm, twice sqrt(L/C).
    auto changed = std::make_unique<CapacitorBank>(bank);
    for (const BankGroup* group : {&peak.inductive, &peak.capacitive}) {
        for (int slot : group->slotNumbers) {
            // The ESR is replaced, not added to, in every slot of both groups; other slots keep
            // theirs.
            changed->resistance[slot] = peak.criticalEsrOhms;
        }
    }
    {
        // The inner block ends this evaluator's life before the copy it was built from is
        // overwritten for the second remedy.
        const BankImpedanceEvaluator damped(*changed, valueCount, net);
        peak.dampedAtPeakOhms = damped.at(omega).magnitudeOhms;
        peak.dampedPeakBetween =
            highestBetween(damped, fromHz, toHz, {peak.frequencyHz, peak.dampedAtPeakOhms});
    }

    // A capacitor resonating at the peak: C = 1 / (omega^2 L).
    const BankGroup& lowerEsl =
        peak.capacitive.inductanceHenries <= peak.inductive.inductanceHenries ? peak.capacitive
                                                                              : peak.inductive;
    // The added part borrows the ESL and ESR of the tank's lower-ESL group, the capacitive one on
    // a tie. At omega = 1e8 rad/s and 0.5 nH, its capacitance comes to 1 / (1e16 * 0.5e-9) = 0.2
    // uF.
    peak.splitInductanceHenries = lowerEsl.inductanceHenries;
    peak.splitResistanceOhms = lowerEsl.resistanceOhms;
    peak.splitCapacitanceFarads = 1 / (omega * omega * peak.splitInductanceHenries);
    const int last = lastBankSlot(valueCount);
    // With no free slot the suggested part is still reported, but splitEvaluated is not set and
    // the text says its effect was not computed.
    if (last >= bankSlots) {
        return;
    }
    *changed = bank;
    // The copy was just reset from the original bank, so the added part is judged without the
    // raised ESR of the first remedy.
    const int slot = last + 1;
    changed->capacitance[slot] = peak.splitCapacitanceFarads;
    changed->inductance[slot] = peak.splitInductanceHenries;
    changed->resistance[slot] = peak.splitResistanceOhms;
    changed->count[slot] = 1;
    changed->notes[slot].clear();
    changed->resonantFrequency[slot] =
        resonantFrequencyOf(peak.splitCapacitanceFarads, peak.splitInductanceHenries);
    // Slots count from 1, so passing the new slot's number as the value count brings the added
    // part into the evaluation.
    const BankImpedanceEvaluator split(*changed, slot, net);
    peak.splitEvaluated = true;
    peak.splitAtPeakOhms = split.at(omega).magnitudeOhms;
    peak.splitPeakBetween =
        highestBetween(split, fromHz, toHz, {peak.frequencyHz, peak.splitAtPeakOhms});
}

std::string megahertzText(double hertz) {
    return significantNumberText(hertz / 1e6, 6) + " MHz";
}

std::string ohmsText(double ohms) {
    return significantNumberText(ohms, 6) + " ohm";
}

// Takes farads, henries and ohms; only the first two are rescaled, to uF and nH.
std::string capacitorText(double count, double capacitance, double inductance, double resistance) {
    return significantNumberText(count, 6) + " x " + significantNumberText(capacitance * 1e6, 6) +
           " uF, " + significantNumberText(inductance * 1e9, 6) + " nH, " + ohmsText(resistance);
}

std::string groupText(const BankGroup& group, const char* behaviour) {
    std::string text = capacitorText(group.count, group.capacitanceFarads, group.inductanceHenries,
                                     group.resistanceOhms);
    if (!group.notes.empty()) {
        text += " (" + group.notes + ")";
    }
    return text + ", self-resonant at " + megahertzText(group.resonantFrequencyHz) + ", " +
           behaviour + " here";
}

std::string peakText(const ImpedancePeak& peak) {
    return ohmsText(peak.magnitudeOhms) + " at " + megahertzText(peak.frequencyHz);
}

AntiResonanceAnalysis analyseWith(const CapacitorBank& bank, double valueCount,
                                  const SweepRange& range, const std::vector<TurningPoint>& turns,
                                  const NetTerms& net) {
    AntiResonanceAnalysis analysis;
    // The located frequencies are read below with the same index as the turning points, so the two
    // lists must stay in step.
    const LocatedTurningPoints located = locateTurningPoints(range, turns);
    if (!located.error.empty()) {
        analysis.error = located.error;
        return analysis;
    }
    const std::vector<BankGroup> groups = bankGroups(bank, valueCount);
    for (size_t t = 0; t < turns.size(); ++t) {
        if (turns[t].kind != TurnKind::Max) {
            continue;
        }
        const SweepFrequency& at = located.frequencies[t];
        AntiResonance peak;
        peak.frequencyHz = at.hertz();
        peak.magnitudeOhms = turns[t].magnitudeOhms;
        nameTank(peak, groups, at.omega());
        // Without a tank there are no two resonances to search between, so the remedies are
        // skipped, but the peak is still listed.
        if (peak.bracketed) {
            suggestRemedies(peak, bank, valueCount, at, net);
        }
        analysis.peaks.push_back(peak);
    }
    return analysis;
}

} // namespace

// Merges slots whose C, L and R are exactly equal, in order of first appearance. Slots 1 and 3
// with equal values and counts 2 and 1 become one group of count 3 with slot numbers 1 and 3. Only
// the first slot's notes are kept.
std::vector<BankGroup> bankGroups(const CapacitorBank& bank, double valueCount) {
    std::vector<BankGroup> groups;
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        // Written as a negation so that a NaN count is skipped along with zero and negative ones.
        if (!(bank.count[i] > 0)) {
            continue;
        }
        BankGroup* same = nullptr;
        for (BankGroup& group : groups) {
            if (group.capacitanceFarads == bank.capacitance[i] &&
                group.inductanceHenries == bank.inductance[i] &&
                group.resistanceOhms == bank.resistance[i]) {
                same = &group;
                break;
            }
        }
        if (same == nullptr) {
            BankGroup group;
            group.capacitanceFarads = bank.capacitance[i];
            group.inductanceHenries = bank.inductance[i];
            group.resistanceOhms = bank.resistance[i];
            group.resonantFrequencyHz =
                resonantFrequencyOf(bank.capacitance[i], bank.inductance[i]);
            group.notes = bank.notes[i];
            groups.push_back(group);
            // The pointer is used only before the next push_back, which may move the groups.
            same = &groups.back();
        }
        same->slotNumbers.push_back(i);
        same->count += bank.count[i];
    }
    return groups;
}

// Searches the bank alone, with no net around it.
ImpedancePeak highestImpedanceBetween(const CapacitorBank& bank, double valueCount, double fromHz,
                                      double toHz) {
    return highestBetween(BankImpedanceEvaluator(bank, valueCount), fromHz, toHz);
}

AntiResonanceAnalysis analyseAntiResonances(const CapacitorBank& bank, double valueCount,
                                            const SweepRange& range,
                                            const std::vector<TurningPoint>& turns,
                                            const NetCircuit* net) {
    // With a net, the bank and value count passed in are ignored in favour of the net's own, so
    // the slot numbers in the result refer to its effective bank.
    if (net != nullptr) {
        return analyseWith(net->effectiveBank, net->valueCount, range, turns, net->terms());
    }
    return analyseWith(bank, valueCount, range, turns, NetTerms{});
}

// An error replaces the whole report; otherwise peaks appear in the order of the analysis, with a
// blank line between them.
std::string antiResonanceText(const AntiResonanceAnalysis& analysis) {
    if (!analysis.error.empty()) {
        return analysis.error + "\n";
    }
    if (analysis.peaks.empty()) {
        return "No anti-resonance: the impedance has no maximum in the swept range\n";
    }
    std::string text;
    for (const AntiResonance& peak : analysis.peaks) {
        if (!text.empty()) {
            text += "\n";
        }
        text += "Max at " + megahertzText(peak.frequencyHz) + ", |Z| " +
                ohmsText(peak.magnitudeOhms) + "\n";
        if (!peak.bracketed) {
            text += "  No capacitor is inductive here with another capacitive, so no tank "
                    "makes this peak\n";
            // The loop and remedy values were never filled in for such a peak, so nothing below
            // may print them.
            continue;
        }
        text += "  Tank of " + groupText(peak.inductive, "inductive") + "\n";
        text += "      and " + groupText(peak.capacitive, "capacitive") + "\n";
        text += "  Loop " + significantNumberText(peak.loopInductanceHenries * 1e9, 6) + " nH, " +
                significantNumberText(peak.loopCapacitanceFarads * 1e6, 6) + " uF, " +
                ohmsText(peak.loopResistanceOhms) + ": resonant at " +
                megahertzText(peak.tankFrequencyHz) + ", sqrt(L/C) " +
                ohmsText(peak.characteristicImpedanceOhms) + ", Q " +
                significantNumberText(peak.q, 6) + "\n";
        // The window's ends are the same two self-resonances that bounded the searches, so it
        // holds for all three highest values printed below.
        const std::string window = "between " + megahertzText(peak.inductive.resonantFrequencyHz) +
                                   " and " + megahertzText(peak.capacitive.resonantFrequencyHz);
        text += "  Highest |Z| " + window + ": " + peakText(peak.peakBetween) + "\n";
        text += "  To lower it:\n";
        text += "    an ESR of " + ohmsText(peak.criticalEsrOhms) +
                " on each capacitor of the tank damps it critically: |Z| " +
                ohmsText(peak.dampedAtPeakOhms) + " at the peak, highest " +
                peakText(peak.dampedPeakBetween) + "\n";
        text += "    adding " +
                capacitorText(1, peak.splitCapacitanceFarads, peak.splitInductanceHenries,
                              peak.splitResistanceOhms) +
                ", self-resonant at the peak, splits it: ";
        if (peak.splitEvaluated) {
            text += "|Z| " + ohmsText(peak.splitAtPeakOhms) + " at the peak, highest " +
                    peakText(peak.splitPeakBetween) + "\n";
        } else {
            text +=
                "not computed, the bank already holds " + std::to_string(bankSlots) + " values\n";
        }
    }
    return text;
}

} // namespace bypass
