// The admittance kernel with AVX2 vectors, chosen at run time where the
// processor has them. Only separate multiplies, adds and divides are used (no
// fused multiply-add), each lane doing exactly what the portable loop does.
#include "engine/sweep/admittance_kernel.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace bypass {

__attribute__((target("avx2"))) void admittanceAvx2(const BankColumns& bank, const double* omega,
                                                    int points, double* susceptance,
                                                    double* conductance) {
    // Two vectors of four points each keep the divider busy while one waits.
    constexpr int pointsPerStep = 8;
    const __m256d one = _mm256_set1_pd(1.0);
    const size_t n = bank.size();
    int p = 0;
    for (; p + pointsPerStep <= points; p += pointsPerStep) {
        const __m256d w0 = _mm256_loadu_pd(omega + p);
        const __m256d w1 = _mm256_loadu_pd(omega + p + 4);
        const __m256d wSquared0 = _mm256_mul_pd(w0, w0);
        const __m256d wSquared1 = _mm256_mul_pd(w1, w1);
        __m256d g0 = _mm256_setzero_pd(), g1 = _mm256_setzero_pd();
        __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
        for (size_t i = 0; i < n; ++i) {
            const __m256d c = _mm256_broadcast_sd(&bank.capacitance[i]);
            const __m256d l = _mm256_broadcast_sd(&bank.inductance[i]);
            const __m256d r = _mm256_broadcast_sd(&bank.resistance[i]);
            const __m256d count = _mm256_broadcast_sd(&bank.count[i]);
            const __m256d c2 = _mm256_broadcast_sd(&bank.capacitanceSquared[i]);
            const __m256d r2 = _mm256_broadcast_sd(&bank.resistanceSquared[i]);

            // x = 1 - c (l w^2); loss = c^2 (r^2 w^2); s = x x + loss
            const __m256d x0 = _mm256_sub_pd(one, _mm256_mul_pd(c, _mm256_mul_pd(l, wSquared0)));
            const __m256d x1 = _mm256_sub_pd(one, _mm256_mul_pd(c, _mm256_mul_pd(l, wSquared1)));
            const __m256d loss0 = _mm256_mul_pd(c2, _mm256_mul_pd(r2, wSquared0));
            const __m256d loss1 = _mm256_mul_pd(c2, _mm256_mul_pd(r2, wSquared1));
            const __m256d s0 = _mm256_add_pd(_mm256_mul_pd(x0, x0), loss0);
            const __m256d s1 = _mm256_add_pd(_mm256_mul_pd(x1, x1), loss1);
            // g += (count loss) / (r s); b += (count (x (c w))) / s
            g0 =
                _mm256_add_pd(g0, _mm256_div_pd(_mm256_mul_pd(count, loss0), _mm256_mul_pd(r, s0)));
            g1 =
                _mm256_add_pd(g1, _mm256_div_pd(_mm256_mul_pd(count, loss1), _mm256_mul_pd(r, s1)));
            b0 = _mm256_add_pd(
                b0,
                _mm256_div_pd(_mm256_mul_pd(count, _mm256_mul_pd(x0, _mm256_mul_pd(c, w0))), s0));
            b1 = _mm256_add_pd(
                b1,
                _mm256_div_pd(_mm256_mul_pd(count, _mm256_mul_pd(x1, _mm256_mul_pd(c, w1))), s1));
        }
        _mm256_storeu_pd(susceptance + p, b0);
        _mm256_storeu_pd(susceptance + p + 4, b1);
        _mm256_storeu_pd(conductance + p, g0);
        _mm256_storeu_pd(conductance + p + 4, g1);
    }
    admittancePortable(bank, omega + p, points - p, susceptance + p, conductance + p);
}

} // namespace bypass

#endif
