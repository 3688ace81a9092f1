// The capacitors of one board: every physical capacitor of the bank (each of
// an entry's count; a fractional remainder is one more capacitor counted by
// it) with its own capacitance, ESL, ESR and mounting inductance, drawn within
// the tolerances around the values the net gives it. The VRM, the plane and
// the spreading stay nominal.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/sweep/admittance_kernel.h"
#include "engine/tolerance/tolerance_draw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bypass {

// The largest tolerance: at 1 a part could vanish, beyond it turn negative.
inline constexpr double toleranceLimit = 1.0;

// One entry's tolerances as fractions (0.1 = +-10 %), 0 where none is given.
struct EntryTolerance {
    double capacitance = 0, esl = 0, esr = 0, mounting = 0;

    double of(ToleranceParameter parameter) const;
    bool any() const { return capacitance != 0 || esl != 0 || esr != 0 || mounting != 0; }
};

// Whether the net states a tolerance anywhere ([tolerance] or a part's own,
// zeros included).
bool netHasTolerances(const PowerNet& net);

// The first tolerance below 0 or at or above 1, as a message naming where it
// is ("[tolerance] capacitance", "the [[part]] of entry 3 (line 12) esr"), or
// an empty text.
std::string toleranceError(const PowerNet& net);

// Entries 1 .. lastBankSlot(valueCount) (index 0 unused): the net's
// [tolerance], each key overridden by the part's own.
std::vector<EntryTolerance> entryTolerances(const PowerNet& net, double valueCount);

// The nominal parts of a bank with its net, and the boards made from them.
class BoardBuilder {
  public:
    BoardBuilder(const CapacitorBank& bank, const NetCircuit& circuit,
                 std::vector<EntryTolerance> tolerances, ToleranceDistribution distribution);

    // The nominal board: an entry stays one branch of its count, so that its
    // bits are those of the net's own bank.
    void nominal(BankColumns& columns) const;
    // Board `board` of the seed. An entry without tolerances stays one branch
    // of its count at its nominal values (it would draw nothing).
    void sampled(std::uint64_t seed, std::uint64_t board, BankColumns& columns) const;
    // The nominal board with one parameter of every capacitor of `entry`
    // multiplied by `factor`.
    void perturbed(int entry, ToleranceParameter parameter, double factor,
                   BankColumns& columns) const;

    // The branches a sampled board has (the same for every board).
    size_t branchCount() const { return branchCount_; }
    int entryCount() const { return static_cast<int>(parts_.size()) - 1; }
    const EntryTolerance& tolerance(int entry) const { return parts_[entry].tolerance; }

  private:
    struct Part {
        double count = 0;
        double capacitance = 0, esl = 0, esr = 0, mounting = 0;
        EntryTolerance tolerance;
    };
    // With every factor 1 the branch has the bits of the net's own bank: the
    // multiplications by 1 are exact and L = ESL + mounting is formed as there.
    void addBranch(BankColumns& columns, const Part& part, double count, double cFactor,
                   double eslFactor, double esrFactor, double mountingFactor) const;

    std::vector<Part> parts_; // index 0 unused
    ToleranceDistribution distribution_;
    size_t branchCount_ = 0;
};

// Empties the columns for a new board, keeping their memory.
void clearColumns(BankColumns& columns);

} // namespace bypass
