/*
 * Computes the squared impedance the load sees over a fixed frequency list, and searches between
 * the list's points for higher peaks. The constructor works out the shunt and spreading terms
 * once; squaredMagnitudes() combines them with the kernel's admittance of a board, while
 * squaredMagnitudesAt() forms them afresh for other frequencies. refinedPeaks() starts from local
 * maxima such as localMaxima() finds and probes through squaredMagnitudesAt(). After construction
 * a curve is only read; the working arrays lie in the caller's BoardScratch, so threads sharing a
 * curve need one each.
 */
#include "engine/tolerance/board_curve.h"

#include <algorithm>
#include <cmath>

namespace bypass {

ShuntTerms shuntTerms(const NetCircuit& circuit, double omega) {
    ShuntTerms terms;
    if (circuit.vrm) {
        const double r = circuit.vrm->resistanceOhms;
        const double x = omega * circuit.vrm->inductanceHenries;
        // R and X must not both be 0, or the divisions below give NaN. With R = 3 and X = 4, s =
        // 25, the conductance is 0.12 and the susceptance -0.16.
        const double s = r * r + x * x;
        terms.conductance = r / s;
        terms.susceptance = -x / s;
    }
    // The plane is in parallel with the VRM, so its terms add; a net with neither leaves both at
    // 0.
    if (circuit.plane) {
        const double c = circuit.plane->capacitanceFarads;
        terms.conductance = terms.conductance + omega * c * circuit.plane->lossTangent;
        terms.susceptance = terms.susceptance + omega * c;
    }
    return terms;
}

BoardCurve::BoardCurve(const NetCircuit& circuit, const std::vector<SweepFrequency>& frequencies,
                       AdmittanceKernel kernel)
    : kernel_(kernel) {
    // Kept so that squaredMagnitudesAt() can form the same terms at frequencies outside the list.
    elements_.vrm = circuit.vrm;
    elements_.plane = circuit.plane;
    elements_.spreading = circuit.spreading;
    if (circuit.spreading) {
        seriesResistance_ = circuit.spreading->resistanceOhms;
    }
    for (const SweepFrequency& frequency : frequencies) {
        const double omega = frequency.omega();
        hertz_.push_back(frequency.hertz());
        omega_.push_back(omega);
        const ShuntTerms shunt = shuntTerms(elements_, omega);
        shuntConductance_.push_back(shunt.conductance);
        shuntSusceptance_.push_back(shunt.susceptance);
        seriesReactance_.push_back(circuit.spreading ? omega * circuit.spreading->inductanceHenries
                                                     : 0.0);
    }
}

void BoardCurve::squaredMagnitudes(const BankColumns& board, BoardScratch& scratch,
                                   double* magnitudes) const {
    const int points = static_cast<int>(omega_.size());
    // Resized before data() is taken, since growing an array may move it.
    scratch.susceptance.resize(omega_.size());
    scratch.conductance.resize(omega_.size());
    kernel_(board, omega_.data(), points, scratch.susceptance.data(), scratch.conductance.data());
    loadSquaredMagnitudes({scratch.conductance.data(), scratch.susceptance.data(),
                           shuntConductance_.data(), shuntSusceptance_.data(),
                           seriesReactance_.data(), seriesResistance_},
                          points, magnitudes);
}

void BoardCurve::squaredMagnitudesAt(const BankColumns& board, const double* omegas, int count,
                                     BoardScratch& scratch, double* magnitudes) const {
    const auto n = static_cast<size_t>(count);
    scratch.probeSusceptance.resize(n);
    scratch.probeConductance.resize(n);
    scratch.probeShuntConductance.resize(n);
    scratch.probeShuntSusceptance.resize(n);
    scratch.probeSeriesReactance.resize(n);
    kernel_(board, omegas, count, scratch.probeSusceptance.data(), scratch.probeConductance.data());
    for (size_t p = 0; p < n; ++p) {
        const ShuntTerms shunt = shuntTerms(elements_, omegas[p]);
        scratch.probeShuntConductance[p] = shunt.conductance;
        scratch.probeShuntSusceptance[p] = shunt.susceptance;
        scratch.probeSeriesReactance[p] =
            elements_.spreading ? omegas[p] * elements_.spreading->inductanceHenries : 0.0;
    }
    loadSquaredMagnitudes({scratch.probeConductance.data(), scratch.probeSusceptance.data(),
                           scratch.probeShuntConductance.data(),
                           scratch.probeShuntSusceptance.data(),
                           scratch.probeSeriesReactance.data(), seriesResistance_},
                          count, magnitudes);
}

void loadSquaredMagnitudesPortable(const LoadTerms& terms, int points, double* magnitudes) {
    for (int p = 0; p < points; ++p) {
        const double g = terms.conductance[p] + terms.shuntConductance[p];
        const double b = terms.susceptance[p] + terms.shuntSusceptance[p];
        // g and b must not both be 0. With g = 0.12, b = -0.16 and no spreading, inverse = 1 /
        // 0.04 = 25, x = 3, y = 4 and |Z|^2 = 25.
        const double inverse = 1 / (g * g + b * b);
        const double x = g * inverse + terms.seriesResistance;
        const double y = -b * inverse + terms.seriesReactance[p];
        magnitudes[p] = x * x + y * y;
    }
}

void loadSquaredMagnitudes(const LoadTerms& terms, int points, double* magnitudes) {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // Asked once, on the first call; the initialisation of a function's static is thread-safe, so
    // several workers may arrive here together.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        loadSquaredMagnitudesAvx2(terms, points, magnitudes);
        return;
    }
#endif
    loadSquaredMagnitudesPortable(terms, points, magnitudes);
}

// Keeps a bracket of three frequencies for each peak and shrinks it around the highest |Z|^2
// found. In each step the active searches contribute one probe apiece to a single kernel call, and
// a search that has ended drops out while the others go on.
std::vector<double> BoardCurve::refinedPeaks(const BankColumns& board, const double* squared,
                                             const std::vector<int>& peaks, double stopAbove,
                                             BoardScratch& scratch) const {
    const size_t n = peaks.size();
    std::vector<double> best(n);
    if (n == 0) {
        return best;
    }
    // Near a resonance 1 / |Z|^2 is close to a parabola in f (exactly one for
    // a single resonance), so each step puts a parabola through the best point
    // and its two neighbours in 1 / |Z|^2 and probes its vertex, which lies
    // between them.
    struct Search {
        double f[3] = {0, 0, 0}; // increasing; the middle one the highest |Z| so far
        double w[3] = {0, 0, 0}; // 1 / |Z|^2 there
        bool active = false;
        double probe = 0;
    };
    // Rounds up to a multiple of 8: 5 gives 8, 8 stays 8 and 9 gives 16.
    const auto wholeVectors = [](size_t count) { return (count + 7) / 8 * 8; };
    std::vector<Search> searches(n);
    for (size_t i = 0; i < n; ++i) {
        const auto p = static_cast<size_t>(peaks[i]);
        Search& s = searches[i];
        for (int k = 0; k < 3; ++k) {
            // Reads the points p - 1, p and p + 1, so a peak must not be the first or last point
            // of the list.
            s.f[k] = hertz_[p - 1 + static_cast<size_t>(k)];
            s.w[k] = 1 / squared[p - 1 + static_cast<size_t>(k)];
        }
        best[i] = squared[p];
        // A peak already above stopAbove is not probed at all.
        s.active = best[i] <= stopAbove;
    }
    std::vector<double> probeZ(wholeVectors(n));
    scratch.probeOmega.resize(wholeVectors(n));
    std::vector<size_t> probing;
    for (int step = 0; step < refinementSteps; ++step) {
        probing.clear();
        for (size_t i = 0; i < n; ++i) {
            Search& s = searches[i];
            if (!s.active) {
                continue;
            }
            const double d0 = s.f[1] - s.f[0], d2 = s.f[1] - s.f[2];
            const double e0 = s.w[1] - s.w[2], e2 = s.w[1] - s.w[0];
            const double denominator = d0 * e0 - d2 * e2;
            // With f = 1, 2, 3 and w = 2.44, 1.04, 1.64: e0 = -0.6, e2 = -1.4, the denominator is
            // -2 and the vertex 2 + 0.2 = 2.2, the minimum of (f - 2.2)^2 + 1.
            const double vertex = s.f[1] - 0.5 * (d0 * d0 * e0 - d2 * d2 * e2) / denominator;
            // Written as a negation so that a NaN, from 0 / 0 when the three points are level,
            // ends the search too. The last test is relative: at 1 MHz a move of 0.0001 Hz or less
            // counts as closed in.
            if (!(vertex > s.f[0] && vertex < s.f[2]) || vertex == s.f[1] ||
                std::abs(vertex - s.f[1]) <= 1e-10 * s.f[1]) {
                s.active = false; // closed in, or the three points are level
                continue;
            }
            s.probe = vertex;
            // Slot k of probeOmega belongs to search probing[k], so the size must be read before
            // the push.
            scratch.probeOmega[probing.size()] = vertex * (2 * pi);
            probing.push_back(i);
        }
        if (probing.empty()) {
            break;
        }
        // The kernel's vectors take eight points at a time: the probes are
        // padded with copies of the last.
        const size_t padded = wholeVectors(probing.size());
        for (size_t k = probing.size(); k < padded; ++k) {
            scratch.probeOmega[k] = scratch.probeOmega[k - 1];
        }
        // The omegas passed here lie in the same scratch, so squaredMagnitudesAt() must not resize
        // probeOmega.
        squaredMagnitudesAt(board, scratch.probeOmega.data(), static_cast<int>(padded), scratch,
                            probeZ.data());
        for (size_t k = 0; k < probing.size(); ++k) {
            const size_t i = probing[k];
            Search& s = searches[i];
            const double z = probeZ[k];
            const double w = 1 / z;
            const bool below = s.probe < s.f[1];
            // best[i] is the |Z|^2 of the middle point, and the bracket stays in increasing order.
            // From 1, 2, 3 with a probe at 2.2, a higher value gives 2, 2.2, 3 and any other gives
            // 1, 2, 2.2.
            if (z > best[i]) {
                // The probe is the new middle, between its old neighbour and the old middle.
                if (below) {
                    s.f[2] = s.f[1], s.w[2] = s.w[1];
                } else {
                    s.f[0] = s.f[1], s.w[0] = s.w[1];
                }
                s.f[1] = s.probe, s.w[1] = w;
                best[i] = z;
            } else if (below) {
                s.f[0] = s.probe, s.w[0] = w;
            } else {
                s.f[2] = s.probe, s.w[2] = w;
            }
            s.active = best[i] <= stopAbove;
        }
    }
    return best;
}

void localMaxima(const double* magnitudes, int first, int last, std::vector<int>& peaks) {
    peaks.clear();
    for (int p = first; p <= last; ++p) {
        // Strict on one side only, so a level top is reported once, at its first point: 1, 3, 3, 2
        // gives index 1. Both neighbours are read, so first must be at least 1 and last at most
        // the second-to-last index.
        if (magnitudes[p] > magnitudes[p - 1] && magnitudes[p] >= magnitudes[p + 1]) {
            peaks.push_back(p);
        }
    }
}

} // namespace bypass
