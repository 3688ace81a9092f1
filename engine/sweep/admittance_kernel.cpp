/*
 * Sums the admittance of a bank's series R-L-C branches at a run of angular frequencies.
 * BankColumns first copies the bank into plain columns, which the kernels then only read. The
 * portable kernel runs one shared template over four points at a time, then over single points,
 * and bestAdmittanceKernel picks a kernel by processor.
 */
#include "engine/sweep/admittance_kernel.h"

namespace bypass {

namespace {

// `lanes` points side by side: each lane is an independent sum, so the
// processor can overlap the divisions of neighbouring points.
template <int lanes>
void admittanceLanes(const BankColumns& bank, const double* omega, double* susceptance,
                     double* conductance) {
    double w[lanes], w2[lanes], g[lanes], b[lanes];
    for (int p = 0; p < lanes; ++p) {
        w[p] = omega[p];
        w2[p] = omega[p] * omega[p];
        g[p] = 0;
        b[p] = 0;
    }
    const size_t n = bank.size();
    for (size_t i = 0; i < n; ++i) {
        const double c = bank.capacitance[i];
        const double l = bank.inductance[i];
        const double r = bank.resistance[i];
        const double count = bank.count[i];
        const double c2 = bank.capacitanceSquared[i];
        const double r2 = bank.resistanceSquared[i];
        for (int p = 0; p < lanes; ++p) {
            // x is zero at the branch's series resonance, where s equals loss: with r = 0.01 and
            // count = 3, g gains 300 and b gains nothing.
            const double x = 1 - c * (l * w2[p]);
            const double loss = c2 * (r2 * w2[p]);
            const double s = x * x + loss;
            // loss holds r squared, so dividing by r leaves one factor; r = 0 would give 0 / 0 and
            // make the sum NaN.
            g[p] = g[p] + count * loss / (r * s);
            b[p] = b[p] + count * (x * (c * w[p])) / s;
        }
    }
    for (int p = 0; p < lanes; ++p) {
        susceptance[p] = b[p];
        conductance[p] = g[p];
    }
}

} // namespace

BankColumns::BankColumns(const CapacitorBank& bank, double valueCount) {
    const int last = lastBankSlot(valueCount);
    // Slots start at 1, columns at 0. All columns must grow together, because size() reads
    // capacitance alone.
    for (int i = 1; i <= last; ++i) {
        capacitance.push_back(bank.capacitance[i]);
        inductance.push_back(bank.inductance[i]);
        resistance.push_back(bank.resistance[i]);
        count.push_back(bank.count[i]);
        capacitanceSquared.push_back(bank.capacitance[i] * bank.capacitance[i]);
        resistanceSquared.push_back(bank.resistance[i] * bank.resistance[i]);
    }
}

void admittancePortable(const BankColumns& bank, const double* omega, int points,
                        double* susceptance, double* conductance) {
    constexpr int lanes = 4;
    int p = 0;
    // With 10 points, blocks start at 0 and 4, and the loop below takes 8 and 9 singly.
    for (; p + lanes <= points; p += lanes) {
        admittanceLanes<lanes>(bank, omega + p, susceptance + p, conductance + p);
    }
    for (; p < points; ++p) {
        admittanceLanes<1>(bank, omega + p, susceptance + p, conductance + p);
    }
}

AdmittanceKernel bestAdmittanceKernel() {
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
    // Asked at run time, because AVX2 instructions fault on processors without them.
    if (__builtin_cpu_supports("avx2")) {
        return &admittanceAvx2;
    }
#endif
    return &admittancePortable;
}

} // namespace bypass
