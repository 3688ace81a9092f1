/*
 * Searches a box of part counts by recursion, fixing one part per level in branching order. visit
 * rejects a box on its totals first and on the frequency and linear bounds after, then calls place
 * and itself for each count the next part may take. place keeps one row of admittance sums per
 * depth, so stepping back up needs no undoing there. Where nothing more can be added, evaluateLeaf
 * checks the bank and may lower budget_, which tightens the tests of the boxes still to come.
 */
#include "engine/optimiser/explorer.h"

#include <cmath>

namespace bypass {

namespace {

// Boxes between two looks at the clock.
constexpr std::int64_t stopCheckEvery = 1024;

} // namespace

// Forms the row below from the untouched row above, so siblings overwrite each other's sums and no
// rounding builds up between them. The caller keeps total_, used_ and weight_ in step.
void Explorer::place(int depth, int n) {
    counts_[static_cast<size_t>(depth)] = n;
    const Complex* above = sumsAt(depth);
    Complex* below = sumsAt(depth + 1);
    const double count = n;
    for (int s = 0; s < f_; ++s) {
        below[s] = above[s] + count * branch(s, depth);
    }
}

void Explorer::flushProgress() {
    if (nodesSoFar_ != nullptr && unreported_ > 0) {
        nodesSoFar_->fetch_add(unreported_, std::memory_order_relaxed);
    }
    // Reset even without a shared counter, as visit also times its looks at the clock by it.
    unreported_ = 0;
}

void Explorer::visit(int depth) {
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
        // With 5 left to place, weight 7 left and a part of weight 2 and maxCount 8, hi goes from
        // 5 to floor(3.5) = 3, and being under 5 it sets boxTighter.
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
    if (!boundsAdmit(depth, remaining, exact, weightLeft, boxTighter) ||
        !linearAdmits(depth, remaining, exact, weightLeft)) {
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
        // The parts after this one can take at most sumHi - hiHere: with 10 left, sumHi 12 and
        // hiHere 5 they take 7, so this one needs 3 or more.
        lo = std::max<long long>(0, remaining - (sumHi - hiHere));
    }
    // Each part still available is needed to make up the lines, so this one cannot stay at 0.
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

void Explorer::evaluateLeaf(int depth) {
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
        // Written as a negated <= so that a ratio that is not a number fails too.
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
            // The budget becomes the bank's own value, not less, so that it does not shut out
            // equal banks and betterBank can settle ties.
            budget_ = space_.limits.weighted ? bank.weight : bank.total;
        }
    }
}

} // namespace bypass
