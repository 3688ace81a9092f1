// The minimax R-L-C fit of a 1,000,000-point part (a maker's largest file)
// against the reference: one pass over the same points working out the
// largest deviation of a given R-L-C, which is what checking the fit's answer
// costs. Reports program_s, reference_s and the ratio, measured in turn.
#include "bench/bench_support.h"
#include "engine/analysis/rlc_fit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace bypass {
namespace {

struct Part {
    std::vector<double> frequencies;
    std::vector<std::complex<double>> impedances;
};

// 100 nF, 0.4 nH, ESR rising with frequency, a second resonance at 2 GHz
// and 0.3 % ripple, from 100 kHz to 10 GHz.
const Part& millionPointPart() {
    static const Part part = [] {
        Part made;
        const size_t count = 1000000;
        for (size_t i = 0; i < count; ++i) {
            const double f = 1e5 * std::pow(1e5, static_cast<double>(i) / (count - 1));
            const double omega = 2 * std::numbers::pi * f;
            const std::complex<double> series(0.015 * std::sqrt(1 + f / 1e7),
                                              omega * 0.4e-9 - 1 / (omega * 100e-9));
            const double tankL = 0.1e-9,
                         tankC = 1 / (std::pow(2 * std::numbers::pi * 2e9, 2) * tankL);
            const std::complex<double> tank =
                1.0 / (1.0 / 3.0 + 1.0 / std::complex<double>(0, omega * tankL) +
                       std::complex<double>(0, omega * tankC));
            made.frequencies.push_back(f);
            made.impedances.push_back((series + tank) *
                                      (1 + 0.003 * std::sin(0.37 * static_cast<double>(i))));
        }
        return made;
    }();
    return part;
}

double largestDeviation(const Part& part, const RlcFit& fit) {
    double largest = 0;
    for (size_t i = 0; i < part.frequencies.size(); ++i) {
        const double omega = 2 * std::numbers::pi * part.frequencies[i];
        const std::complex<double> model(fit.resistance,
                                         omega * fit.inductance - 1 / (omega * fit.capacitance));
        largest =
            std::fmax(largest, std::fabs(std::log(std::abs(model) / std::abs(part.impedances[i]))));
    }
    return largest;
}

void MinimaxFitOfAMillionPoints(benchmark::State& state) {
    const Part& part = millionPointPart();
    RlcFit fit;
    double checked = 0;
    timeAgainstReference(
        state, [&] { fit = fitSeriesRlc(part.frequencies, part.impedances); },
        [&] { checked = largestDeviation(part, fit); });
    benchmark::DoNotOptimize(checked);
    state.counters["deviation_dB"] = fit.largestDeviationDb;
}
BENCHMARK(MinimaxFitOfAMillionPoints)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
} // namespace bypass

int main(int argc, char** argv) {
    return bypass::runRegisteredBenchmarks(argc, argv);
}
