/*
 * Turns a problem into the linear form the search works on. buildModel picks the usable parts,
 * sampleAt gathers what a frequency contributes whatever the counts, and FrequencyTable::add
 * stores that sample beside one admittance per candidate. Judging a bank is then a weighted sum
 * over one row in ratioAt, which ratioOfAdmittance turns into |Z| / target. Counts, rows and
 * model.candidates share one index, so their order must stay the same throughout.
 */
#include "engine/optimiser/optimiser_model.h"

#include "engine/sweep/admittance_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bypass {

OptimiseModel buildModel(const OptimiseProblem& problem) {
    OptimiseModel model;
    model.circuit = applyNet(problem.net, problem.library, problem.valueCount);
    model.objective = problem.objective;
    model.target = problem.target;
    model.fromHz = problem.fromHz;
    model.toHz = problem.toHz;
    model.libraryEntries = lastBankSlot(problem.valueCount);
    long long allowed = 0;
    const CapacitorBank& bank = model.circuit.effectiveBank;
    for (int entry = 1; entry <= model.libraryEntries; ++entry) {
        const auto slot = static_cast<size_t>(entry);
        // A fractional count is rounded down, so 2.7 allows two capacitors. The negated test below
        // also skips a count that is NaN.
        const double most = std::floor(problem.library.count[slot]);
        if (!(most >= 1)) {
            continue;
        }
        Candidate candidate;
        candidate.entry = entry;
        // Capped while still a double, because converting a value beyond the range of int is
        // undefined.
        candidate.maxCount = static_cast<int>(std::min(most, 1e6));
        if (problem.maxTotal) {
            candidate.maxCount = std::min(candidate.maxCount, *problem.maxTotal);
        }
        // Electrical values come from the net's effective bank, while the count above comes from
        // the library itself; both use the same slot number.
        candidate.capacitance = bank.capacitance[slot];
        candidate.inductance = bank.inductance[slot];
        candidate.resistance = bank.resistance[slot];
        if (problem.objective == OptimiseObjective::Cost) {
            for (const NetPart& part : problem.net.parts) {
                if (part.entry == entry && part.cost) {
                    candidate.weight = *part.cost;
                }
            }
        }
        allowed += candidate.maxCount;
        model.candidates.push_back(candidate);
    }
    // Three candidates of at most 10 each give 30, or 12 when the problem's maximum is 12. The sum
    // is kept in 64 bits and capped at 2^30, so the cast fits an int.
    model.maxTotal =
        static_cast<int>(std::min<long long>(allowed, problem.maxTotal.value_or(1 << 30)));
    return model;
}

Complex candidateAdmittance(const Candidate& candidate, double omega) {
    const BranchAdmittance y = branchAdmittance(candidate.capacitance, candidate.inductance,
                                                candidate.resistance, 1, omega);
    return {y.conductance, y.susceptance};
}

FrequencySample sampleAt(const OptimiseModel& model, double hertz) {
    FrequencySample sample;
    sample.hertz = hertz;
    sample.omega = omegaOf(hertz);
    sample.shunt = shuntAdmittance(model.circuit, sample.omega);
    if (model.circuit.spreading) {
        sample.spreading = Complex(model.circuit.spreading->resistanceOhms,
                                   sample.omega * model.circuit.spreading->inductanceHenries);
    }
    sample.target = model.target.at(hertz);
    // With a target of 0.01 ohm and 0.002 ohm of spreading, need is 1 / 0.012, about 83.3 S.
    // Reaching it is necessary but not sufficient, since the phases may add less favourably.
    sample.need = 1 / (sample.target + std::abs(sample.spreading));
    return sample;
}

void FrequencyTable::add(const OptimiseModel& model, double hertz) {
    candidates = static_cast<int>(model.candidates.size());
    samples.push_back(sampleAt(model, hertz));
    // Exactly one value per candidate is appended, since row() finds a sample by multiplying its
    // index by the candidate count. Every call on one table therefore needs the same model.
    for (const Candidate& candidate : model.candidates) {
        branches.push_back(candidateAdmittance(candidate, samples.back().omega));
    }
}

std::vector<double> bandGrid(const OptimiseModel& model, int perDecade) {
    std::vector<double> grid;
    const double decades = std::log10(model.toHz / model.fromHz);
    // One decade at 200 per decade gives 200 steps and 201 points. At least one step is kept so
    // that a very narrow band still has both ends.
    const long long steps =
        std::max<long long>(1, static_cast<long long>(std::ceil(decades * perDecade)));
    for (long long i = 0; i <= steps; ++i) {
        // The last point is toHz itself, since the power could miss it by rounding or, after the
        // round-up of steps, overshoot it.
        grid.push_back(i == steps
                           ? model.toHz
                           : model.fromHz * std::pow(10.0, static_cast<double>(i) / perDecade));
    }
    for (double corner : model.target.cornersWithin(model.fromHz, model.toHz)) {
        grid.push_back(corner);
    }
    // Sorting comes first because unique drops only neighbouring equals, such as a corner that
    // coincides with a grid point.
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    while (grid.size() >= 2 && grid[grid.size() - 2] >= model.toHz) {
        grid.erase(grid.end() - 2);
    }
    return grid;
}

double ratioOfAdmittance(const OptimiseModel& model, const FrequencySample& sample,
                         Complex admittance) {
    (void)model;
    if (admittance == Complex(0, 0)) {
        return std::numeric_limits<double>::infinity(); // nothing in parallel: an open circuit
    }
    // Spreading is in series, so it is added after the inversion and cannot be summed with the
    // admittances.
    const Complex z = 1.0 / admittance + sample.spreading;
    return std::abs(z) / sample.target;
}

// The row must belong to the same sample as the shunt, and hold a value for each entry of counts.
double ratioAt(const OptimiseModel& model, const FrequencySample& sample, const Complex* branches,
               const std::vector<int>& counts) {
    Complex y = sample.shunt;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0) {
            y += static_cast<double>(counts[i]) * branches[i];
        }
    }
    return ratioOfAdmittance(model, sample, y);
}

} // namespace bypass
