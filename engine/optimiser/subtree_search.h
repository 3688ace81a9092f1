// One search of the branch and bound: every bank of counts that a set of
// limits allows, explored depth first one part at a time, each set of banks
// that share their first counts (a box of counts) discarded as soon as a
// bound proves that none of them can hold the target or beat the budget.
// A search is split into subtrees that run on the workers independently, so
// what each finds and how many boxes it explores does not depend on timing.
#pragma once

#include "engine/optimiser/band_check.h"
#include "engine/optimiser/optimiser_model.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace bypass {

class WorkerPool;

struct SearchLimits {
    int exactTotal = -1; // the total must be this; -1: any up to the model's maximum
    int exactLines = -1; // the distinct parts must be this many; -1: any
    // The budget on the search's own objective, inclusive so that ties are
    // found: on the cost when weighted, else on the total count.
    bool weighted = false;
    double budget = std::numeric_limits<double>::infinity();
    bool tighten = false; // a bank found lowers the budget of the rest of its subtree
};

struct SearchSpace {
    const OptimiseModel* model = nullptr;
    const FrequencyTable* prune = nullptr; // where the bounds are taken
    const BandChecker* checker = nullptr;
    std::vector<int> order; // candidates in the order they are branched on
    SearchLimits limits;
};

struct FoundBank {
    std::vector<int> counts; // per candidate
    int total = 0;
    int lines = 0;
    double weight = 0; // sum of count x weight
    double worstRatio = 0, worstHz = 0;
};

// Whether `a` beats `b` for the objective: its own value, then fewer distinct
// parts, then the smaller worst ratio (the larger margin).
bool betterBank(const FoundBank& a, const FoundBank& b, OptimiseObjective objective);

class StopSignal {
  public:
    StopSignal(std::optional<std::chrono::steady_clock::time_point> deadline,
               const std::atomic<bool>* cancel)
        : deadline_(deadline), cancel_(cancel) {}
    bool now() const {
        if (raised_.load(std::memory_order_relaxed)) {
            return true;
        }
        if ((cancel_ != nullptr && cancel_->load(std::memory_order_relaxed)) ||
            (deadline_ && std::chrono::steady_clock::now() >= *deadline_)) {
            raised_.store(true, std::memory_order_relaxed);
            return true;
        }
        return false;
    }

  private:
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    const std::atomic<bool>* cancel_;
    mutable std::atomic<bool> raised_{false};
};

struct SearchOutcome {
    std::optional<FoundBank> best;
    std::int64_t nodes = 0, pruned = 0;
    bool stopped = false;
    // When stopped: the least lower bound of the search's objective over the
    // subtrees not finished.
    double openLowerBound = std::numeric_limits<double>::infinity();
};

// The whole search, split into subtrees run on the pool (or in turn on the
// calling thread without one); `nodesSoFar` is raised as it goes, for progress.
SearchOutcome runSearch(const SearchSpace& space, WorkerPool* pool, const StopSignal& stop,
                        std::atomic<std::int64_t>* nodesSoFar);

} // namespace bypass
