/*
 * Splits one search into subtrees, explores each with its own Explorer and folds the outcomes into
 * one. runSearch first deepens a trial split until it yields enough roots, then gives each root a
 * task that writes to its own outcome slot. Only after the tasks are done does it merge the slots,
 * in root order, with betterBank choosing between the banks found. A raised stop signal ends
 * either phase early and is passed on as the stopped flag with a lower bound.
 */
#include "engine/optimiser/subtree_search.h"

#include "engine/optimiser/explorer.h"
#include "engine/optimiser/search_start.h"
#include "engine/sweep/worker_pool.h"

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// Subtrees a search is split into, at least, when the tree allows.
constexpr size_t wantedSubtrees = 64;

// A bank replaces the held one only when strictly better, so on a tie the one merged first stays.
void merge(SearchOutcome& into, const SearchOutcome& from, OptimiseObjective objective) {
    into.nodes += from.nodes;
    into.pruned += from.pruned;
    if (from.best && (!into.best || betterBank(*from.best, *into.best, objective))) {
        into.best = from.best;
    }
}

} // namespace

bool betterBank(const FoundBank& a, const FoundBank& b, OptimiseObjective objective) {
    const double va = objectiveOf(a, objective), vb = objectiveOf(b, objective);
    // The tolerance is relative, so rounding does not decide: 0.1 + 0.2 and 0.3 differ by about
    // 6e-17, well within 3e-13, and fall through to the tie-breaks.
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
            // The list of roots is incomplete here, so the bound falls back to 0 instead of coming
            // from a partial list.
            result.openLowerBound = 0;
            return result;
        }
        // Each pass splits again from the top, one level deeper, so its roots and node counts
        // replace those of the pass before; adding them would count the upper boxes twice.
        roots = std::move(found);
        result = splitter.outcome;
        if (roots.size() >= wantedSubtrees || depth == k - 1) {
            break;
        }
    }
    // With fewer than two candidates the loop above does not run, and an empty prefix stands for
    // the whole tree.
    if (k <= 1) {
        roots.push_back({{}, 0});
    }
    // Sized before any task starts: each task writes only its own element, so the slots need no
    // lock.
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
        // Only unfinished subtrees lower the bound: if those with bounds 9 and 12 stopped, the
        // result is at most 9.
        if (outcomes[i].stopped) {
            result.stopped = true;
            result.openLowerBound = std::min(result.openLowerBound, roots[i].lowerBound);
        }
    }
    return result;
}

} // namespace bypass
