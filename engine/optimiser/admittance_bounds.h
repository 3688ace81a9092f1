// The best admittance any bank in a set of counts can reach at one frequency:
// the bounds that let the search discard a whole set of banks at once.
#pragma once

#include <complex>
#include <vector>

namespace bypass {

struct BoxMaximum {
    double magnitude = 0;
    std::vector<int> vertex; // the counts that reach it, one of lo_i or hi_i each
};

// The largest |a + sum_i n_i b_i| over the box lo_i <= n_i <= hi_i, n real
// (so every integer bank in the box too), with the vertex that reaches it.
BoxMaximum boxMaximum(std::complex<double> a, const std::complex<double>* b, const int* lo,
                      const int* hi, int k);

// The least s >= 0 with |a + s b| >= need, for |a| < need: the positive root of
// |b|^2 s^2 + 2 Re(conj(a) b) s + |a|^2 = need^2 (|a + s b|^2 is convex in s and
// below need^2 at 0, so it crosses once). 0 when |a| >= need already.
double leastReaching(std::complex<double> a, std::complex<double> b, double need);

} // namespace bypass
