// The explorer of one subtree of a search: the banks below a box of counts,
// depth first one part at a time, each box discarded as soon as one of its
// bounds (box_bounds.cpp) proves that none of its banks can hold the target
// or fit the budget. One explorer belongs to one thread.
#pragma once

#include "engine/optimiser/linear_bound.h"
#include "engine/optimiser/subtree_search.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace bypass {

// Rounding in the sums may make a bound a few units in the last place too
// small; a box is discarded only when its bound is short by more than this.
inline constexpr double boundSlack = 1e-9;

struct SubtreeRoot {
    std::vector<int> prefix; // counts of the first parts in branching order
    double lowerBound = 0;   // of the search's own objective, for every bank below
};

class Explorer {
  public:
    Explorer(const SearchSpace& space, const StopSignal& stop,
             std::atomic<std::int64_t>* nodesSoFar)
        : space_(space), model_(*space.model), prune_(*space.prune), stop_(stop),
          nodesSoFar_(nodesSoFar), k_(static_cast<int>(space.order.size())),
          f_(static_cast<int>(space.prune->size())), budget_(space.limits.budget) {
        sums_.assign(static_cast<size_t>(k_ + 1) * static_cast<size_t>(f_), Complex{});
        for (int s = 0; s < f_; ++s) {
            sums_[static_cast<size_t>(s)] = prune_.samples[static_cast<size_t>(s)].shunt;
        }
        counts_.assign(static_cast<size_t>(k_), 0);
        hi_.assign(static_cast<size_t>(k_), 0);
        rowScratch_.assign(static_cast<size_t>(k_), Complex{});
        loScratch_.assign(static_cast<size_t>(k_), 0);
        hiScratch_.assign(static_cast<size_t>(k_), 0);
    }

    // Explores below `root`; with collectDepth >= 0, stops at that depth and
    // hands back the boxes there instead.
    void run(const std::vector<int>& prefix, int collectDepth,
             std::vector<SubtreeRoot>* collected) {
        collectDepth_ = collectDepth;
        collected_ = collected;
        total_ = 0;
        used_ = 0;
        weight_ = 0;
        for (size_t d = 0; d < prefix.size(); ++d) {
            const int n = prefix[d];
            place(static_cast<int>(d), n);
            total_ += n;
            used_ += n > 0 ? 1 : 0;
            weight_ += n * part(static_cast<int>(d)).weight;
        }
        visit(static_cast<int>(prefix.size()));
        flushProgress();
    }

    SearchOutcome outcome;

  private:
    const Candidate& part(int position) const {
        return model_.candidates[static_cast<size_t>(space_.order[static_cast<size_t>(position)])];
    }
    Complex* sumsAt(int depth) {
        return &sums_[static_cast<size_t>(depth) * static_cast<size_t>(f_)];
    }
    Complex branch(int sample, int position) const {
        return prune_.row(static_cast<size_t>(sample))[space_.order[static_cast<size_t>(position)]];
    }

    // Fixes the part at `depth` to n and forms the sums one level down.
    void place(int depth, int n);

    void flushProgress();

    // The least the search's objective can be for banks below this box: the
    // fixed part's, plus at each frequency the least more that reaches the
    // admittance needed there with one part alone (the best any mix can do
    // within a budget is at a vertex of its simplex, which is one part).
    double lowerBound(int depth) const;

    void visit(int depth);

    // At every frequency of the table, whether some bank in the box can
    // reach the admittance the target needs there.
    bool boundsAdmit(int depth, int remaining, bool exact, double weightLeft, bool boxTighter);

    // The frequencies together: at each, |Y| of the banks in the simplex of
    // what is left (exactly `remaining` more, or at most that many) is at most
    // the interpolation of its vertices' |Y|, so the counts must meet every
    // frequency's row of a linear programme at once; its least objective,
    // bounded from below with a proof, must fit what is left of the budget.
    bool linearAdmits(int depth, int remaining, bool exact, double weightLeft);

    void evaluateLeaf(int depth);

    const SearchSpace& space_;
    const OptimiseModel& model_;
    const FrequencyTable& prune_;
    const StopSignal& stop_;
    std::atomic<std::int64_t>* nodesSoFar_;
    int k_, f_;
    double budget_;
    std::vector<Complex> sums_; // per depth, per frequency: the fixed part's admittance
    std::vector<int> counts_, hi_;
    std::vector<Complex> rowScratch_;
    std::vector<int> loScratch_, hiScratch_;
    int total_ = 0, used_ = 0;
    double weight_ = 0;
    std::int64_t unreported_ = 0;
    int collectDepth_ = -1;
    int lastFailed_ = 0;
    std::vector<SubtreeRoot>* collected_ = nullptr;
    LinearProgramme programme_;
    std::vector<double> rowValues_;
};

} // namespace bypass
