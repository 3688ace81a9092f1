#include "engine/optimiser/search_start.h"

#include "engine/optimiser/admittance_bounds.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bypass {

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

namespace {

// Where no one capacitor can be taken away: one each of two parts (or two of
// one) given up for one of a third, the exchange that saves most and leaves
// the lowest grid ratio, when some exchange still holds the grid.
bool exchangeTwoForOne(const OptimiseModel& model, const BandChecker& checker,
                       std::vector<int>& counts) {
    const size_t k = model.candidates.size();
    auto weight = [&](size_t i) {
        return model.objective == OptimiseObjective::Cost ? model.candidates[i].weight : 1.0;
    };
    size_t bestI = 0, bestJ = 0, bestAdded = 0;
    double bestSaving = 0, bestWorst = 0;
    bool found = false;
    for (size_t i = 0; i < k; ++i) {
        for (size_t j = i; j < k; ++j) {
            if (counts[i] == 0 || counts[j] == 0 || (i == j && counts[i] < 2)) {
                continue;
            }
            --counts[i];
            --counts[j];
            for (size_t added = 0; added < k; ++added) {
                const double saving = weight(i) + weight(j) - weight(added);
                if (added == i || added == j || counts[added] >= model.candidates[added].maxCount ||
                    !(saving > 0) || (found && saving < bestSaving)) {
                    continue;
                }
                ++counts[added];
                const double worst = checker.gridWorst(counts, 1);
                --counts[added];
                if (worst <= 1 && (!found || saving > bestSaving || worst < bestWorst)) {
                    found = true;
                    bestI = i;
                    bestJ = j;
                    bestAdded = added;
                    bestSaving = saving;
                    bestWorst = worst;
                }
            }
            ++counts[i];
            ++counts[j];
        }
    }
    if (found) {
        --counts[bestI];
        --counts[bestJ];
        ++counts[bestAdded];
    }
    return found;
}

} // namespace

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
            if (model.objective == OptimiseObjective::Lines ||
                !exchangeTwoForOne(model, checker, counts)) {
                break;
            }
            path.push_back(counts);
            continue;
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

// Highest resonance first. The top of the band is where the small parts'
// narrow resonances, and the anti-resonances between them, decide: two parts
// either side of a frequency cancel each other's reactance there, so a mix
// holds it worse than either alone. Once their counts are fixed the exact
// bounds at each frequency see that cancellation, and the bulk parts' counts
// follow from the low end with little left to try. (Bulk parts first leaves
// the top open in every box, where one part alone always seems to suffice.)
std::vector<int> branchingOrder(const OptimiseModel& model) {
    std::vector<int> order(model.candidates.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Candidate& pa = model.candidates[static_cast<size_t>(a)];
        const Candidate& pb = model.candidates[static_cast<size_t>(b)];
        return pa.inductance * pa.capacitance < pb.inductance * pb.capacitance;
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

} // namespace bypass
