/*
 * Computes the conductance and susceptance of parallel series R-L-C branches over many
 * frequencies, eight at a time in AVX2 vectors and singly for the leftovers. A sweep gives each
 * thread one contiguous share of the points, which it works through in small chunks of frequencies
 * handed to the kernel. Threads only read the bank and the spread, and each writes its own sum, so
 * no lock is needed. A check compares the kernel with the portable one bit for bit, so both paths
 * here must keep the same order of operations.
 */
#include "bench/reference_kernel.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace bypass {

namespace {

// With x = 1 - C L w^2, a branch's admittance is jwC / (x + jwRC). Multiplying out by the
// conjugate gives s = x^2 + (wRC)^2 below, a susceptance of x w C / s and a conductance of (wRC)^2
// / (R s), so R must not be zero.
void referenceBranchesOnePoint(const BankColumns& bank, double w, double* susceptance,
                               double* conductance) {
    const double w2 = w * w;
    double g = 0;
    double b = 0;
    for (size_t i = 0; i < bank.size(); ++i) {
        const double x = 1 - bank.capacitance[i] * (bank.inductance[i] * w2);
        const double loss = bank.capacitanceSquared[i] * (bank.resistanceSquared[i] * w2);
        const double s = x * x + loss;
        g = g + bank.count[i] * loss / (bank.resistance[i] * s);
        b = b + bank.count[i] * (x * (bank.capacitance[i] * w)) / s;
    }
    *susceptance = b;
    *conductance = g;
}

struct Spread {
    double firstOmega;
    std::int64_t pointsPerDecade;

    // Points lie evenly inside a decade and ten times wider apart in the next. With 100 points per
    // decade, point 150 is in decade 1 at 0.5, so 10 * (1 + 4.5) = 55 times firstOmega.
    double omega(std::int64_t point) const {
        const std::int64_t decade = point / pointsPerDecade;
        const double inside =
            static_cast<double>(point % pointsPerDecade) / static_cast<double>(pointsPerDecade);
        return firstOmega * std::pow(10.0, static_cast<double>(decade)) * (1 + 9 * inside);
    }
};

// One thread's share: points first .. first + count - 1.
double referenceShare(const BankColumns& bank, const Spread& spread, std::int64_t first,
                      std::int64_t count) {
    constexpr int chunk = 512;
    double omega[chunk], susceptance[chunk], conductance[chunk];
    double sum = 0;
    for (std::int64_t done = 0; done < count; done += chunk) {
        const int n = static_cast<int>(std::min<std::int64_t>(chunk, count - done));
        // Worked out once a chunk, so that the spread costs nothing beside
        // the divisions; a chunk never reaches far into the next decade.
        const double start = spread.omega(first + done);
        // The step aims at the next chunk's first point, so the n points stop one step short of it
        // and none is evaluated twice.
        const double step = (spread.omega(first + done + n) - start) / n;
        for (int i = 0; i < n; ++i) {
            omega[i] = start + i * step;
        }
        referenceAdmittance(bank, omega, n, susceptance, conductance);
        sum += susceptance[0] + conductance[n - 1];
    }
    return sum;
}

} // namespace

// Needs a processor with AVX2; the attribute enables it for this function alone, and nothing in
// here tests for it.
__attribute__((target("avx2"))) void referenceAdmittance(const BankColumns& bank,
                                                         const double* omega, int points,
                                                         double* susceptance, double* conductance) {
    const __m256d one = _mm256_set1_pd(1.0);
    const size_t n = bank.size();
    int p = 0;
    for (; p + 8 <= points; p += 8) {
        const __m256d w0 = _mm256_loadu_pd(omega + p);
        const __m256d w1 = _mm256_loadu_pd(omega + p + 4);
        const __m256d ww0 = _mm256_mul_pd(w0, w0);
        const __m256d ww1 = _mm256_mul_pd(w1, w1);
        __m256d g0 = _mm256_setzero_pd(), g1 = _mm256_setzero_pd();
        __m256d b0 = _mm256_setzero_pd(), b1 = _mm256_setzero_pd();
        for (size_t i = 0; i < n; ++i) {
            const __m256d c = _mm256_broadcast_sd(&bank.capacitance[i]);
            const __m256d l = _mm256_broadcast_sd(&bank.inductance[i]);
            const __m256d r = _mm256_broadcast_sd(&bank.resistance[i]);
            const __m256d count = _mm256_broadcast_sd(&bank.count[i]);
            const __m256d c2 = _mm256_broadcast_sd(&bank.capacitanceSquared[i]);
            const __m256d r2 = _mm256_broadcast_sd(&bank.resistanceSquared[i]);
            // Products are grouped as in the one-point version, and multiply and add stay
            // separate: a fused operation rounds once instead of twice and could change the last
            // bits.
            const __m256d x0 = _mm256_sub_pd(one, _mm256_mul_pd(c, _mm256_mul_pd(l, ww0)));
            const __m256d x1 = _mm256_sub_pd(one, _mm256_mul_pd(c, _mm256_mul_pd(l, ww1)));
            const __m256d loss0 = _mm256_mul_pd(c2, _mm256_mul_pd(r2, ww0));
            const __m256d loss1 = _mm256_mul_pd(c2, _mm256_mul_pd(r2, ww1));
            const __m256d s0 = _mm256_add_pd(_mm256_mul_pd(x0, x0), loss0);
            const __m256d s1 = _mm256_add_pd(_mm256_mul_pd(x1, x1), loss1);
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
    for (; p < points; ++p) {
        referenceBranchesOnePoint(bank, omega[p], susceptance + p, conductance + p);
    }
}

double referenceSweep(const BankColumns& bank, double firstOmega, int decades, std::int64_t points,
                      unsigned threads) {
    threads = std::max(1u, threads);
    // At least 1, since omega() divides by it.
    const Spread spread{firstOmega, std::max<std::int64_t>(1, points / std::max(1, decades))};
    std::vector<double> sums(threads);
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) {
        // Multiplying before dividing leaves no gap or overlap: 10 points on 4 threads start at 0,
        // 2, 5 and 7.
        const std::int64_t first = points * t / threads;
        const std::int64_t end = points * (t + 1) / threads;
        running.emplace_back(
            [&, t, first, end] { sums[t] = referenceShare(bank, spread, first, end - first); });
    }
    double sum = 0;
    for (unsigned t = 0; t < threads; ++t) {
        // A thread's sum may be read only after its join.
        running[t].join();
        sum += sums[t];
    }
    return sum;
}

bool referenceMatchesTheProgram(const BankColumns& bank) {
    if (!__builtin_cpu_supports("avx2")) {
        return false;
    }
    std::vector<double> omega;
    // 203 is no multiple of 8, so 200 points go through the vectors and 3 through the one-point
    // path.
    for (int p = 0; p < 203; ++p) {
        omega.push_back(6.28318530717958 * std::pow(10.0, 5 + 5.0 * p / 203));
    }
    const int points = static_cast<int>(omega.size());
    std::vector<double> b(points), g(points), plainB(points), plainG(points);
    referenceAdmittance(bank, omega.data(), points, b.data(), g.data());
    admittancePortable(bank, omega.data(), points, plainB.data(), plainG.data());
    return b == plainB && g == plainG;
}

} // namespace bypass
