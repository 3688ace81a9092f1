#include "engine/optimiser/admittance_bounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace bypass {

namespace {
constexpr double circleHalf = std::numbers::pi;
}

// Why the vertices of the arcs below give the maximum exactly.
//
// Shift the box to 0 <= t_i <= 1: w(t) = a' + sum t_i d_i with
// a' = a + sum lo_i b_i and d_i = (hi_i - lo_i) b_i. For a unit direction u,
// |w| >= Re(conj(u) w), with equality when u points along w. So
//   max_t |w(t)| = max_u max_t Re(conj(u) w(t))
// and for a fixed u the inner maximum is linear in t, reached by t_i = 1
// where Re(conj(u) d_i) > 0 and t_i = 0 where it is < 0 (either where it is
// 0): the greedy vertex V(u). Conversely |w(V(u))| >= Re(conj(u) w(V(u))),
// so max_t |w| = max_u |w(V(u))|. V(u) changes only where u crosses a line
// perpendicular to some d_i: at most 2k angles cut the circle into arcs on
// each of which V(u) is one vertex, and at a cut the tied t_i may take the
// value of either neighbouring arc. The maximum is therefore the largest
// |w| over the vertices of the arcs, found at each arc's midpoint: at most
// 2k vertices instead of 2^k. (The maximum of the convex |w| over the box is
// at a vertex in any case; this says which ones can be it.) Where two cuts
// lie closer than rounding can tell apart the vertices of the arcs beside
// them differ by no more than that rounding, which the callers' slack covers.
BoxMaximum boxMaximum(std::complex<double> a, const std::complex<double>* b, const int* lo,
                      const int* hi, int k) {
    BoxMaximum best;
    best.vertex.assign(static_cast<size_t>(k), 0);
    std::complex<double> base = a;
    std::vector<std::complex<double>> d(static_cast<size_t>(k));
    std::vector<double> cuts;
    cuts.reserve(2 * static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        base += static_cast<double>(lo[i]) * b[i];
        best.vertex[static_cast<size_t>(i)] = lo[i];
        d[static_cast<size_t>(i)] = static_cast<double>(hi[i] - lo[i]) * b[i];
        if (d[static_cast<size_t>(i)] != std::complex<double>(0, 0)) {
            const double angle = std::arg(d[static_cast<size_t>(i)]);
            for (double cut : {angle + circleHalf / 2, angle - circleHalf / 2}) {
                cuts.push_back(std::remainder(cut, 2 * circleHalf) + circleHalf); // in [0, 2 pi]
            }
        }
    }
    best.magnitude = std::abs(base);
    if (cuts.empty()) {
        return best;
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<int> vertex(static_cast<size_t>(k));
    for (size_t c = 0; c < cuts.size(); ++c) {
        const double next = c + 1 < cuts.size() ? cuts[c + 1] : cuts.front() + 2 * circleHalf;
        if (!(next > cuts[c])) {
            continue; // an arc of no width: its neighbours have its vertex's cuts
        }
        const double middle = 0.5 * (cuts[c] + next);
        const std::complex<double> u(std::cos(middle), std::sin(middle));
        std::complex<double> w = base;
        for (int i = 0; i < k; ++i) {
            const auto slot = static_cast<size_t>(i);
            const bool up = (std::conj(u) * d[slot]).real() > 0;
            vertex[slot] = up ? hi[i] : lo[i];
            if (up) {
                w += d[slot];
            }
        }
        const double magnitude = std::abs(w);
        if (magnitude > best.magnitude) {
            best.magnitude = magnitude;
            best.vertex = vertex;
        }
    }
    return best;
}

double leastReaching(std::complex<double> a, std::complex<double> b, double need) {
    const double a2 = std::norm(a);
    const double gap = need * need - a2;
    if (!(gap > 0)) {
        return 0;
    }
    const double b2 = std::norm(b);
    if (!(b2 > 0)) {
        return HUGE_VAL;
    }
    const double p = (std::conj(a) * b).real();
    // The positive root, written so that it does not lose digits when p > 0.
    const double root = std::sqrt(p * p + b2 * gap);
    return p > 0 ? gap / (p + root) : (root - p) / b2;
}

} // namespace bypass
