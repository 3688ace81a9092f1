#include "engine/optimiser/optimiser.h"

#include "engine/optimiser/admittance_bounds.h"
#include "engine/optimiser/band_check.h"
#include "engine/optimiser/optimiser_model.h"
#include "engine/optimiser/subtree_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>

namespace bypass {

const char* objectiveName(OptimiseObjective objective) {
    switch (objective) {
    case OptimiseObjective::Count:
        return "count";
    case OptimiseObjective::Lines:
        return "lines";
    case OptimiseObjective::Cost:
        return "cost";
    }
    return "count";
}

const char* statusName(OptimiseStatus status) {
    switch (status) {
    case OptimiseStatus::Optimal:
        return "optimal";
    case OptimiseStatus::Feasible:
        return "feasible";
    case OptimiseStatus::Infeasible:
        return "infeasible";
    case OptimiseStatus::Unknown:
        return "unknown";
    }
    return "unknown";
}

std::string checkProblem(const OptimiseProblem& problem) {
    const int entries = lastBankSlot(problem.valueCount);
    bool anyPart = false;
    for (int entry = 1; entry <= entries; ++entry) {
        anyPart = anyPart || problem.library.count[static_cast<size_t>(entry)] >= 1;
    }
    if (!anyPart) {
        return "the library holds no part that may be used: every entry has a count below 1";
    }
    if (!(problem.fromHz < problem.toHz)) {
        return "the band must rise: F1 must be below F2";
    }
    if (!(problem.fromHz >= optimiseLowestHz) || !(problem.toHz <= optimiseHighestHz)) {
        return "the band must lie within 100000 to 1e10 Hz";
    }
    if (problem.target.points.empty()) {
        return "there is no target";
    }
    for (const auto& point : problem.target.points) {
        if (!(point.second > 0) || !std::isfinite(point.second)) {
            return "the target must be above 0 ohm";
        }
    }
    if (problem.maxTotal && *problem.maxTotal < 1) {
        return "the maximum total must be at least 1";
    }
    if (problem.objective == OptimiseObjective::Cost) {
        for (int entry = 1; entry <= entries; ++entry) {
            if (!(problem.library.count[static_cast<size_t>(entry)] >= 1)) {
                continue;
            }
            bool priced = false;
            for (const NetPart& part : problem.net.parts) {
                if (part.entry == entry && part.cost && *part.cost >= 0 &&
                    std::isfinite(*part.cost)) {
                    priced = true;
                }
            }
            if (!priced) {
                return "the cost objective needs a cost for every part: library entry " +
                       std::to_string(entry) + " has no [[part]] cost in the net file";
            }
        }
    }
    return {};
}

namespace {

using Clock = std::chrono::steady_clock;

// Counts per candidate as counts per library entry.
std::vector<int> libraryCounts(const OptimiseModel& model, const std::vector<int>& counts) {
    std::vector<int> entries(static_cast<size_t>(model.libraryEntries), 0);
    for (size_t i = 0; i < counts.size(); ++i) {
        entries[static_cast<size_t>(model.candidates[i].entry - 1)] = counts[i];
    }
    return entries;
}

FoundBank describe(const OptimiseModel& model, std::vector<int> counts) {
    FoundBank bank;
    for (size_t i = 0; i < counts.size(); ++i) {
        bank.total += counts[i];
        bank.lines += counts[i] > 0 ? 1 : 0;
        bank.weight += counts[i] * model.candidates[i].weight;
    }
    bank.counts = std::move(counts);
    return bank;
}

// What the whole box of counts allows at each frequency of the grid, on its
// own: the frequency that comes closest to being beyond every bank.
struct RootAnalysis {
    double worstShortfall = 0; // need / best reachable |Y|; above 1: beyond every bank
    size_t worstSample = 0;
    std::vector<int> closestBank; // the bank that reaches the best there
    int leastTotal = 0;           // no bank with fewer capacitors holds every frequency
};

RootAnalysis analyseRoot(const OptimiseModel& model, const FrequencyTable& grid) {
    RootAnalysis root;
    const int k = static_cast<int>(model.candidates.size());
    std::vector<int> lo(static_cast<size_t>(k), 0), hi(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        hi[static_cast<size_t>(i)] =
            std::min(model.candidates[static_cast<size_t>(i)].maxCount, model.maxTotal);
    }
    for (size_t s = 0; s < grid.size(); ++s) {
        const FrequencySample& sample = grid.samples[s];
        const Complex* row = grid.row(s);
        BoxMaximum box = boxMaximum(sample.shunt, row, lo.data(), hi.data(), k);
        // Within the maximum total as well: the banks of at most maxTotal
        // capacitors lie in the simplex of the vertices 0 and maxTotal of one
        // part, where the convex |Y| is largest at a vertex.
        double simplex = std::abs(sample.shunt);
        int simplexPart = -1;
        for (int i = 0; i < k; ++i) {
            const double reach =
                std::abs(sample.shunt + static_cast<double>(model.maxTotal) * row[i]);
            if (reach > simplex) {
                simplex = reach;
                simplexPart = i;
            }
        }
        const int boxTotal = std::accumulate(box.vertex.begin(), box.vertex.end(), 0);
        const bool simplexBinds = boxTotal > model.maxTotal && simplex < box.magnitude;
        const double best = simplexBinds ? simplex : box.magnitude;
        const double shortfall = best > 0 ? sample.need / best : HUGE_VAL;
        if (s == 0 || shortfall > root.worstShortfall) {
            root.worstShortfall = shortfall;
            root.worstSample = s;
            if (simplexBinds) {
                root.closestBank.assign(static_cast<size_t>(k), 0);
                if (simplexPart >= 0) {
                    root.closestBank[static_cast<size_t>(simplexPart)] =
                        hi[static_cast<size_t>(simplexPart)];
                }
            } else {
                root.closestBank = box.vertex;
            }
        }
        const double need = sample.need * (1 - 1e-9);
        if (std::abs(sample.shunt) < need) {
            double least = HUGE_VAL;
            for (int i = 0; i < k; ++i) {
                least = std::min(least, std::ceil(leastReaching(sample.shunt, row[i], need)));
            }
            if (least < 1e9) {
                root.leastTotal = std::max(root.leastTotal, static_cast<int>(least));
            }
        }
    }
    return root;
}

// A bank that holds the target, quickly: every part at its most, then one
// capacitor taken away at a time, the one that saves most and leaves the
// lowest grid ratio, while the grid still holds; proven on the band at the
// end (or, where the proof fails, at the last step back that passes).
std::optional<FoundBank> greedyBank(const OptimiseModel& model, const BandChecker& checker,
                                    const StopSignal& stop) {
    const size_t k = model.candidates.size();
    std::vector<int> counts(k);
    int total = 0;
    for (size_t i = 0; i < k; ++i) {
        counts[i] = model.candidates[i].maxCount;
        total += counts[i];
    }
    while (total > model.maxTotal) {
        const auto most = std::max_element(counts.begin(), counts.end());
        --*most;
        --total;
    }
    if (checker.gridWorst(counts, 1) > 1) {
        return std::nullopt;
    }
    std::vector<std::vector<int>> path{counts};
    while (!stop.now()) {
        int chosen = -1;
        double chosenSaving = 0, chosenWorst = 0;
        for (size_t i = 0; i < k; ++i) {
            if (counts[i] == 0) {
                continue;
            }
            --counts[i];
            const double worst = checker.gridWorst(counts, 1);
            ++counts[i];
            if (worst > 1) {
                continue;
            }
            double saving =
                model.objective == OptimiseObjective::Cost ? model.candidates[i].weight : 1;
            if (model.objective == OptimiseObjective::Lines && counts[i] == 1) {
                saving += 1e6; // a part less
            }
            if (chosen < 0 || saving > chosenSaving ||
                (saving == chosenSaving && worst < chosenWorst)) {
                chosen = static_cast<int>(i);
                chosenSaving = saving;
                chosenWorst = worst;
            }
        }
        if (chosen < 0) {
            break;
        }
        --counts[static_cast<size_t>(chosen)];
        path.push_back(counts);
    }
    for (size_t back = path.size(); back-- > 0 && !stop.now();) {
        const BandVerdict verdict = checker.check(path[back]);
        if (verdict.meets) {
            FoundBank bank = describe(model, path[back]);
            bank.worstRatio = verdict.worstRatio;
            bank.worstHz = verdict.worstHz;
            return bank;
        }
        if (path.size() - back > 64) {
            break;
        }
    }
    return std::nullopt;
}

// Lowest resonance first: the bulk parts decide the low end of the band,
// where the fewest parts help, so their counts are settled first.
std::vector<int> branchingOrder(const OptimiseModel& model) {
    std::vector<int> order(model.candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Candidate& pa = model.candidates[static_cast<size_t>(a)];
        const Candidate& pb = model.candidates[static_cast<size_t>(b)];
        return pa.inductance * pa.capacitance > pb.inductance * pb.capacitance;
    });
    return order;
}

double objectiveOf(const FoundBank& bank, OptimiseObjective objective) {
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

class Search {
  public:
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
        space_.model = &model_;
        space_.prune = &prune_;
        space_.checker = &checker_;
        space_.order = branchingOrder(model_);
        result_.objective = model_.objective;
    }

    OptimiseResult solve() {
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
        const int highest = incumbent_ ? incumbent_->total : model_.maxTotal;
        for (int total = leastTotal; total <= highest; ++total) {
            showBound(total);
            SearchLimits limits;
            limits.exactTotal = total;
            const SearchOutcome outcome = search(limits);
            if (outcome.stopped) {
                result_.stopped = true;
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
            if (incumbent_ && incumbent_->lines == lines) {
                limits.budget = incumbent_->total;
            }
            const SearchOutcome outcome = search(limits);
            adopt(outcome.best);
            if (outcome.stopped) {
                result_.stopped = true;
                return;
            }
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
