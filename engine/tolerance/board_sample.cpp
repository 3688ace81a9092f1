/*
 * Turns a net's tolerances into boards, given as columns of branches. entryTolerances() merges the
 * net's fractions with each part's own, and a BoardBuilder keeps them beside the nominal values of
 * each entry. nominal(), sampled() and perturbed() each clear the caller's columns and refill them
 * through addBranch() in entry order, leaving the builder unchanged. Ranges are checked by
 * toleranceError() alone, so it has to run before the fractions are used.
 */
#include "engine/tolerance/board_sample.h"

#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

double EntryTolerance::of(ToleranceParameter parameter) const {
    switch (parameter) {
    case ToleranceParameter::Capacitance:
        return capacitance;
    case ToleranceParameter::Esl:
        return esl;
    case ToleranceParameter::Esr:
        return esr;
    case ToleranceParameter::Mounting:
        return mounting;
    }
    // Reached only by a value outside the four cases, which counts as no tolerance.
    return 0;
}

namespace {

bool anyStated(const ToleranceSpec& fractions) {
    return fractions.capacitance || fractions.esl || fractions.esr || fractions.mounting;
}

std::string toleranceError(const ToleranceSpec& fractions, const std::string& where) {
    const std::pair<const char*, const std::optional<double>*> keys[] = {
        {"capacitance", &fractions.capacitance},
        {"esl", &fractions.esl},
        {"esr", &fractions.esr},
        {"mounting", &fractions.mounting}};
    for (const auto& [key, value] : keys) {
        // Written as a negation so that NaN, which fails both comparisons, is refused as well; 0
        // passes and 1 does not.
        if (*value && !(**value >= 0 && **value < toleranceLimit)) {
            return "The tolerance " + where + key + " = " + shortestNumberText(**value) +
                   " must be at least 0 and below 1 (a fraction: 0.1 is +-10 %)";
        }
    }
    return {};
}

// An unset key leaves the value of the layer below; a stated 0 replaces it.
void override(double& value, const std::optional<double>& stated) {
    if (stated) {
        value = *stated;
    }
}

} // namespace

bool netHasTolerances(const PowerNet& net) {
    if (anyStated(net.tolerance)) {
        return true;
    }
    for (const NetPart& part : net.parts) {
        if (anyStated(part.tolerance)) {
            return true;
        }
    }
    return false;
}

std::string toleranceError(const PowerNet& net) {
    if (std::string error = toleranceError(net.tolerance, "[tolerance] "); !error.empty()) {
        return error;
    }
    for (const NetPart& part : net.parts) {
        const std::string where =
            "of the [[part]] of entry " + std::to_string(part.entry) +
            (part.line > 0 ? " (line " + std::to_string(part.line) + ")" : "") + " ";
        if (std::string error = toleranceError(part.tolerance, where); !error.empty()) {
            return error;
        }
    }
    return {};
}

std::vector<EntryTolerance> entryTolerances(const PowerNet& net, double valueCount) {
    const int last = lastBankSlot(valueCount);
    // Three layers: 0, then the net's keys, then the part's. With capacitance 0.1 and esr 0.2 on
    // the net and only esr 0 on the part, the entry ends with capacitance 0.1 and esr 0.
    EntryTolerance every;
    override(every.capacitance, net.tolerance.capacitance);
    override(every.esl, net.tolerance.esl);
    override(every.esr, net.tolerance.esr);
    override(every.mounting, net.tolerance.mounting);
    std::vector<EntryTolerance> tolerances(static_cast<size_t>(last) + 1, every);
    tolerances[0] = EntryTolerance{};
    for (const NetPart& part : net.parts) {
        // A part may name an entry beyond the slots in use, which has no element in the vector.
        // When two parts name the same entry, the later one wins for the keys it states.
        if (part.entry < 1 || part.entry > last) {
            continue;
        }
        EntryTolerance& own = tolerances[static_cast<size_t>(part.entry)];
        override(own.capacitance, part.tolerance.capacitance);
        override(own.esl, part.tolerance.esl);
        override(own.esr, part.tolerance.esr);
        override(own.mounting, part.tolerance.mounting);
    }
    return tolerances;
}

void clearColumns(BankColumns& columns) {
    // A column left out here would keep the last board's values and fall out of step with the
    // others.
    for (std::vector<double>* column :
         {&columns.capacitance, &columns.inductance, &columns.resistance, &columns.count,
          &columns.capacitanceSquared, &columns.resistanceSquared}) {
        column->clear();
    }
}

BoardBuilder::BoardBuilder(const CapacitorBank& bank, const NetCircuit& circuit,
                           std::vector<EntryTolerance> tolerances,
                           ToleranceDistribution distribution)
    : distribution_(distribution) {
    const int last = lastBankSlot(circuit.valueCount);
    parts_.assign(static_cast<size_t>(last) + 1, Part{});
    for (int i = 1; i <= last; ++i) {
        const auto slot = static_cast<size_t>(i);
        Part& part = parts_[slot];
        part.count = circuit.effectiveBank.count[slot];
        part.capacitance = circuit.effectiveBank.capacitance[slot];
        // The ESL comes from the bank itself and the mounting inductance from the net's entry,
        // because each has its own tolerance and the net's bank holds them as one sum.
        part.esl = bank.inductance[slot];
        part.esr = circuit.effectiveBank.resistance[slot];
        part.mounting =
            slot < circuit.entries.size() ? circuit.entries[slot].mountingInductanceHenries : 0;
        if (slot < tolerances.size()) {
            part.tolerance = tolerances[slot];
        }
        if (part.count <= 0) {
            continue;
        }
        // Must agree with the branches sampled() adds: a count of 2.5 makes three branches with a
        // tolerance and one without.
        branchCount_ += part.tolerance.any() ? static_cast<size_t>(std::ceil(part.count)) : 1;
    }
}

void BoardBuilder::addBranch(BankColumns& columns, const Part& part, double count, double cFactor,
                             double eslFactor, double esrFactor, double mountingFactor) const {
    const double c = part.capacitance * cFactor;
    const double r = part.esr * esrFactor;
    // Without a mounting inductance the net's bank holds the ESL alone.
    const double l = part.mounting != 0 ? part.esl * eslFactor + part.mounting * mountingFactor
                                        : part.esl * eslFactor;
    // Every column gets one element per call, so an index means the same branch in all six. The
    // squares are taken of the scaled values, not the nominal ones.
    columns.capacitance.push_back(c);
    columns.inductance.push_back(l);
    columns.resistance.push_back(r);
    columns.count.push_back(count);
    columns.capacitanceSquared.push_back(c * c);
    columns.resistanceSquared.push_back(r * r);
}

void BoardBuilder::nominal(BankColumns& columns) const {
    clearColumns(columns);
    for (size_t i = 1; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        // An entry without capacitors adds no branch, so a branch's index need not follow from its
        // entry's number.
        if (part.count <= 0) {
            continue;
        }
        addBranch(columns, part, part.count, 1, 1, 1, 1);
    }
}

void BoardBuilder::sampled(std::uint64_t seed, std::uint64_t board, BankColumns& columns) const {
    clearColumns(columns);
    for (size_t i = 1; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        if (part.count <= 0) {
            continue;
        }
        if (!part.tolerance.any()) {
            addBranch(columns, part, part.count, 1, 1, 1, 1);
            continue;
        }
        // A count of 2.5 gives whole = 2 and copies = 3: copies 0 and 1 count 1 each and copy 2
        // counts 0.5. For a count of 3 both are 3 and no remainder is left.
        const double whole = std::floor(part.count);
        const auto copies = static_cast<std::uint64_t>(std::ceil(part.count));
        for (std::uint64_t copy = 0; copy < copies; ++copy) {
            // The entry fills the upper 32 bits and the copy the lower, so no two capacitors of a
            // board share a number as long as an entry has at most 2^32 copies.
            const std::uint64_t capacitor = (static_cast<std::uint64_t>(i) << 32) | copy;
            double factors[toleranceParameterCount];
            // The loop index becomes the parameter, and addBranch() below takes the factors by
            // position, so the enumerators must run from 0 in the order capacitance, ESL, ESR,
            // mounting.
            for (int p = 0; p < toleranceParameterCount; ++p) {
                const auto parameter = static_cast<ToleranceParameter>(p);
                const double tolerance = part.tolerance.of(parameter);
                factors[p] =
                    tolerance == 0
                        ? 1
                        : toleranceFactor(unitFromBits(drawBits(seed, board, capacitor, parameter)),
                                          tolerance, distribution_);
            }
            const double count =
                static_cast<double>(copy) < whole ? 1.0 : part.count - whole; // the remainder
            addBranch(columns, part, count, factors[0], factors[1], factors[2], factors[3]);
        }
    }
}

void BoardBuilder::perturbed(int entry, ToleranceParameter parameter, double factor,
                             BankColumns& columns) const {
    clearColumns(columns);
    for (size_t i = 1; i < parts_.size(); ++i) {
        const Part& part = parts_[i];
        if (part.count <= 0) {
            continue;
        }
        double factors[toleranceParameterCount] = {1, 1, 1, 1};
        // The entry stays one branch, so its capacitors shift together, unlike in sampled(). An
        // entry number that matches no branch gives the nominal board.
        if (static_cast<int>(i) == entry) {
            factors[static_cast<int>(parameter)] = factor;
        }
        addBranch(columns, part, part.count, factors[0], factors[1], factors[2], factors[3]);
    }
}

} // namespace bypass
