// The bounds every box of counts must pass before it is explored: at each
// frequency alone (exact over the box, and over the simplex of what is left),
// and at all frequencies at once (a linear programme whose bound is proven);
// and the least objective of the banks below a box.
#include "engine/optimiser/admittance_bounds.h"
#include "engine/optimiser/explorer.h"

#include <algorithm>
#include <cmath>

namespace bypass {

double Explorer::lowerBound(int depth) const {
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

bool Explorer::boundsAdmit(int depth, int remaining, bool exact, double weightLeft,
                           bool boxTighter) {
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
            best = std::max(best, std::abs(here + static_cast<double>(remaining) * branch(s, p)));
        }
        if (best < need) {
            lastFailed_ = s;
            return false;
        }
        if (costSimplex && already < need) {
            double reach = already;
            for (int p = depth; p < k_ && reach < need; ++p) {
                reach =
                    std::max(reach, std::abs(here + (weightLeft / part(p).weight) * branch(s, p)));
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

bool Explorer::linearAdmits(int depth, int remaining, bool exact, double weightLeft) {
    if (remaining <= 0) {
        return true;
    }
    const bool weighted = space_.limits.weighted;
    const double left = exact ? remaining : weighted ? weightLeft : remaining;
    if (!std::isfinite(left)) {
        return true;
    }
    const int m = k_ - depth;
    LinearProgramme& lp = programme_;
    lp.variables = m;
    lp.cost.assign(static_cast<size_t>(m), 1.0);
    lp.upper.assign(static_cast<size_t>(m), 0.0);
    lp.rows.clear();
    lp.rightSide.clear();
    for (int p = depth; p < k_; ++p) {
        const auto slot = static_cast<size_t>(p - depth);
        lp.upper[slot] = hi_[static_cast<size_t>(p)];
        if (weighted && !exact) {
            lp.cost[slot] = part(p).weight;
        }
    }
    const Complex* a = sumsAt(depth);
    const double r = remaining;
    std::vector<double>& row = rowValues_;
    row.assign(static_cast<size_t>(m), 0.0);
    for (int s = 0; s < f_; ++s) {
        const double need = prune_.samples[static_cast<size_t>(s)].need * (1 - boundSlack);
        const double already = std::abs(a[s]);
        if (exact) {
            for (int p = depth; p < k_; ++p) {
                row[static_cast<size_t>(p - depth)] = std::abs(a[s] + r * branch(s, p)) / r;
            }
            lp.addRow(row.data(), need);
        } else {
            for (int p = depth; p < k_; ++p) {
                row[static_cast<size_t>(p - depth)] =
                    (std::abs(a[s] + r * branch(s, p)) - already) / r;
            }
            lp.addRow(row.data(), need - already);
        }
    }
    if (!exact) {
        row.assign(static_cast<size_t>(m), -1.0);
        lp.addRow(row.data(), -r);
    }
    const LinearBound bound = linearLowerBound(lp);
    return !(bound.value > left + 1e-7 * std::max(1.0, std::abs(left)));
}

} // namespace bypass
