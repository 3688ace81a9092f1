// The optimiser's view of a problem: the parts that may be used, each as one
// capacitor's admittance at a frequency, and what the net adds around them.
// The load's admittance is linear in the counts:
//   Y(f) = Y_shunt(f) + sum_i n_i y_i(f),   Z(f) = Z_spread(f) + 1 / Y(f).
#pragma once

#include "engine/net/power_net.h"
#include "engine/optimiser/optimiser.h"

#include <complex>
#include <vector>

namespace bypass {

using Complex = std::complex<double>;

struct Candidate {
    int entry = 0;     // the library entry, from 1
    int maxCount = 0;  // the most of it allowed
    double weight = 1; // the objective per capacitor: 1, or its cost
    double capacitance = 0, inductance = 0, resistance = 0; // with the net's derating and mounting
};

struct OptimiseModel {
    NetCircuit circuit;
    std::vector<Candidate> candidates; // entries with a count of 1 or more, in library order
    int maxTotal = 0;
    OptimiseObjective objective = OptimiseObjective::Count;
    TargetMask target;
    double fromHz = 0, toHz = 0;
    int libraryEntries = 0;
};

OptimiseModel buildModel(const OptimiseProblem& problem);

inline double omegaOf(double hertz) {
    return 2 * pi * hertz;
}

// One capacitor of the candidate at omega, by the sweep's kernel formula.
Complex candidateAdmittance(const Candidate& candidate, double omega);

// Everything about one frequency that does not depend on the counts.
struct FrequencySample {
    double hertz = 0, omega = 0;
    Complex shunt;     // VRM and plane
    Complex spreading; // in series with the load
    double target = 0;
    // |Z| <= target needs |Y| >= need: |1/Y| = |Z - Z_spread| <= target + |Z_spread|.
    double need = 0;
};

FrequencySample sampleAt(const OptimiseModel& model, double hertz);

// Samples with every candidate's admittance, row by row (branches[s * k + i]).
struct FrequencyTable {
    std::vector<FrequencySample> samples;
    std::vector<Complex> branches;
    int candidates = 0;

    void add(const OptimiseModel& model, double hertz);
    const Complex* row(size_t sample) const {
        return &branches[sample * static_cast<size_t>(candidates)];
    }
    size_t size() const { return samples.size(); }
};

// Frequencies from fromHz to toHz: `perDecade` log-spaced steps per decade,
// both ends, and the mask's corners between them, rising.
std::vector<double> bandGrid(const OptimiseModel& model, int perDecade);

// |Z| / target at a sample for counts per candidate.
double ratioAt(const OptimiseModel& model, const FrequencySample& sample, const Complex* branches,
               const std::vector<int>& counts);
// The same where the admittance is already summed.
double ratioOfAdmittance(const OptimiseModel& model, const FrequencySample& sample,
                         Complex admittance);

} // namespace bypass
