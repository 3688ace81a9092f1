/*
 * Finds the best capacitor bank for a target and says how far that is proven. solve first tests
 * the frequencies one by one, then takes a greedy bank, if there is one, as incumbent and hands
 * over to the loop or single search of the chosen objective. Each of these sets limits, runs
 * search and lets a better bank replace the incumbent, while showBound records what the finished
 * searches have ruled out. A stopped search only sets a flag, and finish turns that and the
 * incumbent into the final status.
 */
#include "engine/optimiser/optimiser.h"

#include "engine/optimiser/band_check.h"
#include "engine/optimiser/optimiser_model.h"
#include "engine/optimiser/search_start.h"
#include "engine/optimiser/subtree_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bypass {

namespace {

using Clock = std::chrono::steady_clock;

class Search {
  public:
    // The clock starts before the model is built, so the time limit covers that work too; a limit
    // of 0 or less means no deadline.
    Search(const OptimiseProblem& problem, const OptimiseOptions& options)
        : options_(options), started_(Clock::now()), model_(buildModel(problem)),
          checker_(model_, std::max(1, options.gridPointsPerDecade)),
          stop_(options.timeLimitSeconds > 0
                    ? std::optional<Clock::time_point>(
                          started_ + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(options.timeLimitSeconds)))
                    : std::nullopt,
                options.cancel) {
        for (double hertz : bandGrid(model_, 20)) {
            prune_.add(model_, hertz);
        }
        // The space points at members of this object, which stay put because the atomic counter
        // makes Search impossible to copy.
        space_.model = &model_;
        space_.prune = &prune_;
        space_.checker = &checker_;
        space_.order = branchingOrder(model_);
        result_.objective = model_.objective;
    }

    OptimiseResult solve() {
        // The root is analysed on the checker's grid, so infeasible must look worstSample up in
        // that same grid.
        const RootAnalysis root = analyseRoot(model_, checker_.grid());
        if (root.worstShortfall > 1 + 1e-9) {
            return infeasible(root, true);
        }
        incumbent_ = greedyBank(model_, checker_, stop_);
        showBest();
        switch (model_.objective) {
        case OptimiseObjective::Count:
            solveByTotal(root.leastTotal);
            break;
        case OptimiseObjective::Lines:
            solveByLines();
            break;
        case OptimiseObjective::Cost:
            solveByCost();
            break;
        }
        if (result_.status == OptimiseStatus::Infeasible) {
            return infeasible(root, false);
        }
        return finish();
    }

  private:
    SearchOutcome search(const SearchLimits& limits) {
        space_.limits = limits;
        SearchOutcome outcome = runSearch(space_, options_.pool, stop_, &nodesSoFar_);
        result_.nodes += outcome.nodes;
        result_.pruned += outcome.pruned;
        if (options_.progress != nullptr) {
            options_.progress->nodes.store(result_.nodes, std::memory_order_relaxed);
        }
        return outcome;
    }

    void showBest() {
        if (options_.progress != nullptr && incumbent_) {
            options_.progress->best.store(objectiveOf(*incumbent_, model_.objective));
        }
    }
    void showBound(double bound) {
        result_.lowerBound = bound;
        if (options_.progress != nullptr) {
            options_.progress->lowerBound.store(bound);
        }
    }

    void adopt(const std::optional<FoundBank>& found) {
        if (found && (!incumbent_ || betterBank(*found, *incumbent_, model_.objective))) {
            incumbent_ = found;
            showBest();
        }
    }

    // Every total from the least any frequency needs upwards, each searched
    // to the end: the first total that holds is the optimum, and every total
    // below it is proven not to.
    void solveByTotal(int leastTotal) {
        // With a greedy bank of 9 and a least total of 6, totals 6 to 9 are searched; 9 itself is
        // included because it may hold a better bank of equal size.
        const int highest = incumbent_ ? incumbent_->total : model_.maxTotal;
        for (int total = leastTotal; total <= highest; ++total) {
            showBound(total);
            SearchLimits limits;
            limits.exactTotal = total;
            const SearchOutcome outcome = search(limits);
            if (outcome.stopped) {
                result_.stopped = true;
                // An unfinished total may not have reached the greedy bank, so here the two are
                // compared and not simply replaced.
                adopt(outcome.best);
                return;
            }
            if (outcome.best) {
                // The search of this total saw every bank of it, the greedy
                // one among them, so its best wins every tie.
                incumbent_ = outcome.best;
                result_.status = OptimiseStatus::Optimal;
                return;
            }
        }
        if (incumbent_) {
            showBound(incumbent_->total);
            result_.status = OptimiseStatus::Optimal;
            return;
        }
        // Without an incumbent the loop ran up to maxTotal, so no total is left to try.
        result_.status = OptimiseStatus::Infeasible;
    }

    // Each number of distinct parts in turn, the fewest capacitors within it.
    void solveByLines() {
        const int parts = static_cast<int>(model_.candidates.size());
        for (int lines = 0; lines <= parts; ++lines) {
            showBound(lines);
            SearchLimits limits;
            limits.exactLines = lines;
            limits.tighten = true;
            // The incumbent's total is a fair budget only among banks with as many lines: one of 5
            // lines and 12 capacitors must not hide one of 3 lines and 20, which is better here.
            if (incumbent_ && incumbent_->lines == lines) {
                limits.budget = incumbent_->total;
            }
            const SearchOutcome outcome = search(limits);
            adopt(outcome.best);
            if (outcome.stopped) {
                result_.stopped = true;
                return;
            }
            // Smaller numbers of lines were searched to the end, so an incumbent found by now is
            // optimal; a greedy bank of 4 lines ends the loop at 4 at the latest.
            if (incumbent_ && incumbent_->lines <= lines) {
                result_.status = OptimiseStatus::Optimal;
                return;
            }
        }
        result_.status = OptimiseStatus::Infeasible;
    }

    void solveByCost() {
        SearchLimits limits;
        limits.weighted = true;
        limits.tighten = true;
        if (incumbent_) {
            limits.budget = incumbent_->weight;
        }
        const SearchOutcome outcome = search(limits);
        adopt(outcome.best);
        if (outcome.stopped) {
            result_.stopped = true;
            // The optimum is either the incumbent or in a box left open, so the smaller value
            // bounds it: 14 in hand and 11 open give 11, while 15 open gives 14.
            showBound(incumbent_ ? std::min(incumbent_->weight, outcome.openLowerBound)
                                 : outcome.openLowerBound);
            return;
        }
        if (incumbent_) {
            showBound(incumbent_->weight);
            result_.status = OptimiseStatus::Optimal;
            return;
        }
        result_.status = OptimiseStatus::Infeasible;
    }

    OptimiseResult finish() {
        // After a stop the bound stays where showBound left it; only a proven optimum closes the
        // gap to the objective.
        if (result_.stopped) {
            result_.status = incumbent_ ? OptimiseStatus::Feasible : OptimiseStatus::Unknown;
        }
        if (incumbent_) {
            result_.counts = libraryCounts(model_, incumbent_->counts);
            result_.totalCount = incumbent_->total;
            result_.lines = incumbent_->lines;
            result_.objectiveValue = objectiveOf(*incumbent_, model_.objective);
            result_.worstRatio = incumbent_->worstRatio;
            result_.worstFrequencyHz = incumbent_->worstHz;
            if (result_.status == OptimiseStatus::Optimal) {
                result_.lowerBound = result_.objectiveValue;
            }
        }
        result_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        return result_;
    }

    // Reports the closest bank and its ratio at the worst frequency as a diagnosis. These counts
    // do not meet the target, so a caller must read status before using them.
    OptimiseResult infeasible(const RootAnalysis& root, bool singleFrequency) {
        result_.status = OptimiseStatus::Infeasible;
        result_.singleFrequencyProof = singleFrequency;
        const FrequencyTable& grid = checker_.grid();
        const FrequencySample& sample = grid.samples[root.worstSample];
        result_.worstFrequencyHz = sample.hertz;
        result_.worstRatio = ratioAt(model_, sample, grid.row(root.worstSample), root.closestBank);
        const FoundBank closest = describe(model_, root.closestBank);
        result_.counts = libraryCounts(model_, closest.counts);
        result_.totalCount = closest.total;
        result_.lines = closest.lines;
        result_.objectiveValue = objectiveOf(closest, model_.objective);
        result_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        return result_;
    }

    // Members are built in this order, which the constructor relies on: checker_ needs model_, and
    // stop_ needs started_.
    const OptimiseOptions& options_;
    Clock::time_point started_;
    OptimiseModel model_;
    BandChecker checker_;
    StopSignal stop_;
    FrequencyTable prune_;
    SearchSpace space_;
    std::optional<FoundBank> incumbent_;
    std::atomic<std::int64_t> nodesSoFar_{0};
    OptimiseResult result_;
};

} // namespace

OptimiseResult optimiseSelection(const OptimiseProblem& problem, const OptimiseOptions& options) {
    Search search(problem, options);
    return search.solve();
}

} // namespace bypass
