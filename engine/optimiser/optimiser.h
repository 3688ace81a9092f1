// The selection of capacitors that holds a target over a band with the fewest
// capacitors, the fewest distinct parts or the lowest cost, found by branch
// and bound over the counts, and proven: an optimum with its lower bound, a
// time-limited answer with its gap, or the frequency no bank can hold.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/files/target_mask.h"
#include "engine/net/power_net.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

class WorkerPool;

enum class OptimiseObjective {
    Count, // the total number of capacitors
    Lines, // the number of distinct parts, then the total number
    Cost,  // the sum of count x the part's cost ([[part]] cost in the net file)
};
const char* objectiveName(OptimiseObjective objective); // "count", "lines", "cost"

// What is asked: the library (a list file's bank: each entry a part that may
// be used, its count the most allowed), the net around it, the band and the
// target there.
struct OptimiseProblem {
    CapacitorBank library;
    double valueCount = 0; // entries 1 .. valueCount of the library
    PowerNet net;
    double fromHz = 0, toHz = 0;
    TargetMask target;
    OptimiseObjective objective = OptimiseObjective::Count;
    std::optional<int> maxTotal; // the most capacitors in all
};

// The lowest and highest band the optimiser takes.
inline constexpr double optimiseLowestHz = 1e5;
inline constexpr double optimiseHighestHz = 1e10;

// Empty, or what makes the problem unusable: no entry that may be used, a
// band that is not rising or lies outside 10^5 .. 10^10 Hz, an empty target,
// a cost missing for an entry that may be used, a maximum total below 1.
std::string checkProblem(const OptimiseProblem& problem);

// How far the search has come, for a window to show while it goes; written
// by the search, read from any thread.
struct OptimiseProgress {
    std::atomic<double> best{-1};       // the best objective value so far; -1 before any
    std::atomic<double> lowerBound{0};  // what no bank can beat
    std::atomic<std::int64_t> nodes{0}; // boxes explored so far
};

struct OptimiseOptions {
    WorkerPool* pool = nullptr;                // none: the calling thread does it all
    double timeLimitSeconds = 0;               // 0: no limit
    const std::atomic<bool>* cancel = nullptr; // raised: stop as the time limit would
    OptimiseProgress* progress = nullptr;
    int gridPointsPerDecade = 200; // the band check's grid, before refining
};

enum class OptimiseStatus {
    Optimal,    // the best bank equals the lower bound
    Feasible,   // stopped: the best bank so far and the proven gap
    Infeasible, // no counts within the limits meet the target
    Unknown,    // stopped before any bank that meets the target was found
};
const char* statusName(OptimiseStatus status); // "optimal", "feasible", ...

struct OptimiseResult {
    OptimiseStatus status = OptimiseStatus::Unknown;
    OptimiseObjective objective = OptimiseObjective::Count;
    // Per library entry, in its order (entry 1 first); for an infeasible
    // problem, the bank that comes closest at the frequency named.
    std::vector<int> counts;
    int totalCount = 0;
    int lines = 0;             // distinct parts used
    double objectiveValue = 0; // of the bank; lines for Lines
    double lowerBound = 0;     // no bank within the limits does better
    // The bank's largest |Z| / target over the band (at most 1 when met) and
    // where; for an infeasible problem, the frequency that decides it and the
    // best ratio any bank reaches there.
    double worstRatio = 0;
    double worstFrequencyHz = 0;
    // Infeasible: whether that frequency alone is beyond every bank (else
    // every frequency alone can be held, but no one bank holds them all).
    bool singleFrequencyProof = false;
    std::int64_t nodes = 0;  // boxes of counts explored
    std::int64_t pruned = 0; // boxes discarded by a bound
    double seconds = 0;
    bool stopped = false; // by the time limit or the cancel flag
};

// Solves a problem that checkProblem accepts.
OptimiseResult optimiseSelection(const OptimiseProblem& problem, const OptimiseOptions& options);

} // namespace bypass
