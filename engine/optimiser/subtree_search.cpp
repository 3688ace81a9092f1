#include "engine/optimiser/subtree_search.h"

#include "engine/optimiser/admittance_bounds.h"
#include "engine/sweep/worker_pool.h"

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// Rounding in the sums may make a bound a few units in the last place too
// small; a box is discarded only when its bound is short by more than this.
constexpr double boundSlack = 1e-9;
// Boxes between two looks at the clock.
constexpr std::int64_t stopCheckEvery = 1024;
// Subtrees a search is split into, at least, when the tree allows.
constexpr size_t wantedSubtrees = 64;

double primaryValue(const FoundBank& bank, OptimiseObjective objective) {
    switch (objective) {
    case OptimiseObjective::Count:
        return bank.total;
    case OptimiseObjective::Lines:
        return bank.lines;
    case OptimiseObjective::Cost:
        return bank.weight;
    }
    return bank.total;
}

struct SubtreeRoot {
    std::vector<int> prefix; // counts of the first parts in branching order
    double lowerBound = 0;   // of the search's own objective, for every bank below
};

// Explores subtrees depth first. One explorer belongs to one thread.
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
    void place(int depth, int n) {
        counts_[static_cast<size_t>(depth)] = n;
        const Complex* above = sumsAt(depth);
        Complex* below = sumsAt(depth + 1);
        const double count = n;
        for (int s = 0; s < f_; ++s) {
            below[s] = above[s] + count * branch(s, depth);
        }
    }

    void flushProgress() {
        if (nodesSoFar_ != nullptr && unreported_ > 0) {
            nodesSoFar_->fetch_add(unreported_, std::memory_order_relaxed);
        }
        unreported_ = 0;
    }

    // The least the search's objective can be for banks below this box: the
    // fixed part's, plus at each frequency the least more that reaches the
    // admittance needed there with one part alone (the best any mix can do
    // within a budget is at a vertex of its simplex, which is one part).
    double lowerBound(int depth) const {
        const bool weighted = space_.limits.weighted;
        const double fixed = weighted ? weight_ : total_;
        double most = 0;
        const Complex* a = &sums_[static_cast<size_t>(depth) * static_cast<size_t>(f_)];
        for (int s = 0; s < f_; ++s) {
            const double need = prune_.samples[static_cast<size_t>(s)].need * (1 - boundSlack);
            if (std::abs(a[s]) >= need) {
                continue;
            }
            double least = HUGE_VAL;
            for (int p = depth; p < k_; ++p) {
                const double reach = leastReaching(a[s], branch(s, p), need);
                least = std::min(least, weighted ? reach * part(p).weight : std::ceil(reach));
            }
            most = std::max(most, least);
        }
        return fixed + most;
    }

    void visit(int depth) {
        ++outcome.nodes;
        if (++unreported_ >= stopCheckEvery) {
            flushProgress();
            if (stop_.now()) {
                outcome.stopped = true;
            }
        }
        if (outcome.stopped) {
            return;
        }
        const SearchLimits& limits = space_.limits;
        const int unfixed = k_ - depth;
        int countCap = model_.maxTotal - total_;
        if (!limits.weighted && std::isfinite(budget_)) {
            countCap = std::min(countCap, static_cast<int>(std::floor(budget_ + 1e-9)) - total_);
        }
        const bool exact = limits.exactTotal >= 0;
        const int remaining = exact ? limits.exactTotal - total_ : countCap;
        const double weightLeft = limits.weighted ? budget_ - weight_ : HUGE_VAL;
        const int linesLeft = limits.exactLines >= 0 ? limits.exactLines - used_ : 0;
        if (countCap < 0 || remaining < 0 || remaining > countCap ||
            weightLeft < -1e-9 * std::max(1.0, std::abs(budget_)) || linesLeft < 0) {
            ++outcome.pruned;
            return;
        }
        long long sumHi = 0;
        int available = 0;
        bool boxTighter = false;
        for (int p = depth; p < k_; ++p) {
            int hi = std::min(part(p).maxCount, remaining);
            if (limits.weighted && std::isfinite(weightLeft)) {
                hi = std::min<double>(hi, std::floor(weightLeft / part(p).weight + 1e-9));
            }
            hi = std::max(hi, 0);
            hi_[static_cast<size_t>(p)] = hi;
            sumHi += hi;
            available += hi >= 1 ? 1 : 0;
            boxTighter = boxTighter || hi < remaining;
        }
        if ((exact && sumHi < remaining) || linesLeft > available) {
            ++outcome.pruned;
            return;
        }
        const bool leaf = unfixed == 0 || sumHi == 0 || (exact && remaining == 0) ||
                          (limits.exactLines >= 0 && linesLeft == 0);
        if (leaf) {
            if ((exact && remaining != 0) || linesLeft != 0) {
                ++outcome.pruned;
                return;
            }
            evaluateLeaf(depth);
            return;
        }
        if (!boundsAdmit(depth, remaining, exact, weightLeft, boxTighter)) {
            ++outcome.pruned;
            return;
        }
        if (depth == collectDepth_) {
            collected_->push_back(
                {std::vector<int>(counts_.begin(), counts_.begin() + depth), lowerBound(depth)});
            return;
        }
        const int hiHere = hi_[static_cast<size_t>(depth)];
        int lo = 0;
        if (exact) {
            lo = std::max<long long>(0, remaining - (sumHi - hiHere));
        }
        if (linesLeft > 0 && linesLeft == available && hiHere >= 1) {
            lo = std::max(lo, 1);
        }
        for (int n = lo; n <= hiHere; ++n) {
            place(depth, n);
            total_ += n;
            used_ += n > 0 ? 1 : 0;
            weight_ += n * part(depth).weight;
            visit(depth + 1);
            total_ -= n;
            used_ -= n > 0 ? 1 : 0;
            weight_ -= n * part(depth).weight;
            counts_[static_cast<size_t>(depth)] = 0;
            if (outcome.stopped) {
                return;
            }
            // The budget may have fallen under what the next counts cost.
            if (limits.weighted &&
                weight_ + (n + 1) * part(depth).weight > budget_ + 1e-9 * std::abs(budget_)) {
                break;
            }
        }
    }

    // At every frequency of the table, whether some bank in the box can
    // reach the admittance the target needs there.
    bool boundsAdmit(int depth, int remaining, bool exact, double weightLeft, bool boxTighter) {
        const Complex* a = sumsAt(depth);
        const bool costSimplex = space_.limits.weighted && std::isfinite(weightLeft);
        // The frequency that discarded the last box first: neighbouring boxes
        // usually fail at the same one. It depends only on the boxes this
        // explorer saw before, in its own order, so the counts stay the same.
        for (int t = 0; t < f_; ++t) {
            const int s = (lastFailed_ + t) % f_;
            const double need = prune_.samples[static_cast<size_t>(s)].need * (1 - boundSlack);
            const Complex here = a[s];
            const double already = std::abs(here);
            // The banks with `remaining` more (exactly, or at most) lie in the
            // simplex whose vertices are `remaining` of one part (and, when
            // at most, none): |Y| is convex, so its largest is at a vertex.
            double best = exact ? 0 : already;
            for (int p = depth; p < k_ && best < need; ++p) {
                best =
                    std::max(best, std::abs(here + static_cast<double>(remaining) * branch(s, p)));
            }
            if (best < need) {
                lastFailed_ = s;
                return false;
            }
            if (costSimplex && already < need) {
                double reach = already;
                for (int p = depth; p < k_ && reach < need; ++p) {
                    reach = std::max(reach,
                                     std::abs(here + (weightLeft / part(p).weight) * branch(s, p)));
                }
                if (reach < need) {
                    lastFailed_ = s;
                    return false;
                }
            }
            if (boxTighter) {
                const int m = k_ - depth;
                for (int p = depth; p < k_; ++p) {
                    const auto slot = static_cast<size_t>(p - depth);
                    rowScratch_[slot] = branch(s, p);
                    loScratch_[slot] = 0;
                    hiScratch_[slot] = hi_[static_cast<size_t>(p)];
                }
                if (boxMaximum(here, rowScratch_.data(), loScratch_.data(), hiScratch_.data(), m)
                        .magnitude < need) {
                    lastFailed_ = s;
                    return false;
                }
            }
        }
        return true;
    }

    void evaluateLeaf(int depth) {
        FoundBank bank;
        bank.counts.assign(model_.candidates.size(), 0);
        for (int p = 0; p < depth; ++p) {
            bank.counts[static_cast<size_t>(space_.order[static_cast<size_t>(p)])] =
                counts_[static_cast<size_t>(p)];
        }
        bank.total = total_;
        bank.lines = used_;
        bank.weight = weight_;
        // The table's frequencies first: cheap, and most banks fail there.
        const Complex* y = sumsAt(depth);
        for (int s = 0; s < f_; ++s) {
            if (!(ratioOfAdmittance(model_, prune_.samples[static_cast<size_t>(s)], y[s]) <= 1)) {
                ++outcome.pruned;
                return;
            }
        }
        const BandVerdict verdict = space_.checker->check(bank.counts);
        if (!verdict.meets) {
            ++outcome.pruned;
            return;
        }
        bank.worstRatio = verdict.worstRatio;
        bank.worstHz = verdict.worstHz;
        if (!outcome.best || betterBank(bank, *outcome.best, model_.objective)) {
            outcome.best = bank;
            if (space_.limits.tighten) {
                budget_ = space_.limits.weighted ? bank.weight : bank.total;
            }
        }
    }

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
};

void merge(SearchOutcome& into, const SearchOutcome& from, OptimiseObjective objective) {
    into.nodes += from.nodes;
    into.pruned += from.pruned;
    if (from.best && (!into.best || betterBank(*from.best, *into.best, objective))) {
        into.best = from.best;
    }
}

} // namespace

bool betterBank(const FoundBank& a, const FoundBank& b, OptimiseObjective objective) {
    const double va = primaryValue(a, objective), vb = primaryValue(b, objective);
    const double tolerance = 1e-12 * std::max(std::abs(va), std::abs(vb));
    if (va < vb - tolerance) {
        return true;
    }
    if (va > vb + tolerance) {
        return false;
    }
    if (objective == OptimiseObjective::Lines && a.total != b.total) {
        return a.total < b.total;
    }
    if (a.lines != b.lines) {
        return a.lines < b.lines;
    }
    return a.worstRatio < b.worstRatio;
}

SearchOutcome runSearch(const SearchSpace& space, WorkerPool* pool, const StopSignal& stop,
                        std::atomic<std::int64_t>* nodesSoFar) {
    const OptimiseObjective objective = space.model->objective;
    const int k = static_cast<int>(space.order.size());
    // The split: the boxes at the shallowest depth that gives enough of them
    // (or the whole tree as one when it is small). Every step of it depends
    // only on the problem, never on the number of workers.
    SearchOutcome result;
    std::vector<SubtreeRoot> roots;
    for (int depth = 1; depth < k; ++depth) {
        Explorer splitter(space, stop, nullptr);
        std::vector<SubtreeRoot> found;
        splitter.run({}, depth, &found);
        if (splitter.outcome.stopped) {
            result.stopped = true;
            result.openLowerBound = 0;
            return result;
        }
        roots = std::move(found);
        result = splitter.outcome;
        if (roots.size() >= wantedSubtrees || depth == k - 1) {
            break;
        }
    }
    if (k <= 1) {
        roots.push_back({{}, 0});
    }
    std::vector<SearchOutcome> outcomes(roots.size());
    auto task = [&](int index) {
        const auto slot = static_cast<size_t>(index);
        if (stop.now()) {
            outcomes[slot].stopped = true;
            return;
        }
        Explorer explorer(space, stop, nodesSoFar);
        explorer.run(roots[slot].prefix, -1, nullptr);
        outcomes[slot] = std::move(explorer.outcome);
    };
    if (pool != nullptr && roots.size() > 1) {
        pool->start(task, static_cast<int>(roots.size()));
        pool->wait();
    } else {
        for (size_t i = 0; i < roots.size(); ++i) {
            task(static_cast<int>(i));
        }
    }
    for (size_t i = 0; i < outcomes.size(); ++i) {
        merge(result, outcomes[i], objective);
        if (outcomes[i].stopped) {
            result.stopped = true;
            result.openLowerBound = std::min(result.openLowerBound, roots[i].lowerBound);
        }
    }
    return result;
}

} // namespace bypass
