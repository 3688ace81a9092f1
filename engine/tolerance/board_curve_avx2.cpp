// The load's squared magnitudes four points at a time, each lane doing exactly what
// the portable loop does (separate multiplies, adds and divides, all
// correctly rounded), so the same bits.
#include "engine/tolerance/board_curve.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace bypass {

// Works in blocks of four and leaves the last 0 to 3 points to the portable loop: of 10 points,
// two blocks take 0 to 7 and the loop takes 8 and 9. The processor must have AVX2, which
// loadSquaredMagnitudes() checks before it calls this.
__attribute__((target("avx2"))) void loadSquaredMagnitudesAvx2(const LoadTerms& terms, int points,
                                                               double* magnitudes) {
    const __m256d seriesResistance = _mm256_set1_pd(terms.seriesResistance);
    // Flipping the sign bit is the exact negation the portable loop's -b performs; 0 - b would
    // turn a b of 0 into +0 instead of -0.
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d one = _mm256_set1_pd(1.0);
    int p = 0;
    for (; p + 4 <= points; p += 4) {
        const __m256d g = _mm256_add_pd(_mm256_loadu_pd(terms.conductance + p),
                                        _mm256_loadu_pd(terms.shuntConductance + p));
        const __m256d b = _mm256_add_pd(_mm256_loadu_pd(terms.susceptance + p),
                                        _mm256_loadu_pd(terms.shuntSusceptance + p));
        const __m256d inverse =
            _mm256_div_pd(one, _mm256_add_pd(_mm256_mul_pd(g, g), _mm256_mul_pd(b, b)));
        const __m256d x = _mm256_add_pd(_mm256_mul_pd(g, inverse), seriesResistance);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(_mm256_xor_pd(b, signBit), inverse),
                                        _mm256_loadu_pd(terms.seriesReactance + p));
        _mm256_storeu_pd(magnitudes + p, _mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
    }
    // The per-point arrays move on by p; seriesResistance is one value for the whole list and
    // stays.
    LoadTerms rest = terms;
    rest.conductance += p;
    rest.susceptance += p;
    rest.shuntConductance += p;
    rest.shuntSusceptance += p;
    rest.seriesReactance += p;
    loadSquaredMagnitudesPortable(rest, points - p, magnitudes + p);
}

} // namespace bypass

#endif
