// bypasscalc-batch --optimise: the fewest (or cheapest) capacitors of a
// library that hold a target over a band, with the proof of how good it is.
#pragma once

#include <string>
#include <vector>

namespace bypass {

class WorkerPool;

// Whether the arguments ask for the optimiser (--optimise is among them).
bool asksForOptimise(const std::vector<std::string>& arguments);

struct OptimiseBatchOutcome {
    // 0 optimal or feasible, 1 a file refused or not written, 2 a bad option
    // value, 3 infeasible, 4 stopped before any bank was found.
    int exitStatus = 0;
    std::string out; // standard output: the chosen bank as list-file lines
    std::string err; // standard error: status, objective, bound, margin, search
};

// The options after the program's name. The search runs on `pool` when
// given; --threads makes a pool of its own.
OptimiseBatchOutcome runOptimiseBatch(const std::vector<std::string>& arguments, WorkerPool* pool);

// The options' lines for the batch program's --help.
extern const char* const optimiseUsage;
extern const char* const optimiseHelp;

} // namespace bypass
