/*
 * Measures the program's work against a reference kernel on a fixed table of workloads.
 * runRegisteredBenchmarks lets the benchmarks start only once the kernel has matched the program;
 * a benchmark then picks a workload, builds its bank and hands two callables to
 * timeAgainstReference, which times both in every iteration. BackgroundLoad stands apart and
 * occupies cores for as long as it lives.
 */
#include "bench/bench_support.h"

#include "bench/reference_kernel.h"
#include "engine/bank/internal_bank.h"
#include "engine/sweep/frequency_plan.h"
#include "engine/sweep/worker_pool.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace bypass {

namespace {

// The chosen and swept ranges differ only in the third row, where the swept step is a tenth of the
// chosen one.
const Workload workloads[] = {
    {"500", "0.01", {6, 9, 0.0001}, {6, 9, 0.0001}},
    {"500", "0.01", {5, 10, 0.00001}, {5, 10, 0.00001}},
    {"500", "0.00005", {5, 10, 0.00001}, {5, 10, 0.000001}},
    {"2", "0.01", {6, 9, 0.0001}, {6, 9, 0.0001}},
};

// The steady clock never jumps when the system time is adjusted, so a difference cannot come out
// negative.
double secondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

const Workload& workload(int number) {
    // The upper bound is the number of rows in the table and has to grow with it.
    if (number < 1 || number > 4) {
        throw std::out_of_range("workloads are W1 .. W4");
    }
    return workloads[number - 1];
}

std::unique_ptr<CapacitorBank> workloadBank(const Workload& workload) {
    auto bank = std::make_unique<CapacitorBank>();
    buildInternalBank(*bank, std::stod(workload.values), 1, std::stod(workload.resistance));
    return bank;
}

// The range is passed as a starting angular frequency and a width in decades: W2 starts at 2 pi
// times 10^5 and spans 10 - 5 = 5.
double referenceForWorkload(const BankColumns& bank, const Workload& workload, unsigned threads) {
    const double firstOmega = 2 * pi * powerOfTen(workload.swept.startExponent);
    return referenceSweep(bank, firstOmega,
                          workload.swept.endExponent - workload.swept.startExponent,
                          sweepPointCount(workload.swept), threads);
}

bool referenceKernelIsExact() {
    auto bank = workloadBank(workload(1));
    if (referenceMatchesTheProgram(BankColumns(*bank, 500))) {
        return true;
    }
    std::fprintf(stderr, "The reference kernel does not give the program's bits, or this "
                         "processor has no AVX2: no comparison is possible.\n");
    return false;
}

BackgroundLoad::BackgroundLoad(int threads) {
    for (int t = 0; t < threads; ++t) {
        // The index is captured by value because the loop variable changes while the thread is
        // starting.
        threads_.emplace_back([this, t] {
            double x = 1.0 + t;
            // Relaxed order is enough, as the flag guards no other data. It is read once per 4096
            // divisions, so the reads hardly dilute the load.
            while (!stop_.load(std::memory_order_relaxed)) {
                for (int i = 0; i < 4096; ++i) {
                    x = 1.0 + 1.0 / x; // a chain of divisions, as the sweep does
                }
                benchmark::DoNotOptimize(x);
            }
        });
    }
}

BackgroundLoad::~BackgroundLoad() {
    // The flag must be set before joining, or the join would wait forever.
    stop_ = true;
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

// The order flips each iteration, so an advantage of going first or second falls on both sides
// about equally.
void timeAgainstReference(benchmark::State& state, const std::function<void()>& program,
                          const std::function<void()>& reference,
                          const std::function<void()>& prepare) {
    double programSeconds = 0;
    double referenceSeconds = 0;
    bool programFirst = true;
    for (auto _ : state) {
        double seconds = 0;
        // When the reference goes first, it runs between this and the program, so what is prepared
        // must survive a reference run.
        if (prepare) {
            prepare();
        }
        if (programFirst) {
            seconds = secondsOf(program);
            referenceSeconds += secondsOf(reference);
        } else {
            referenceSeconds += secondsOf(reference);
            seconds = secondsOf(program);
        }
        programSeconds += seconds;
        programFirst = !programFirst;
        // This time counts only for benchmarks registered with UseManualTime.
        state.SetIterationTime(seconds);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["program_s"] = programSeconds / iterations;
    state.counters["reference_s"] = referenceSeconds / iterations;
    // A ratio of totals, not a mean of ratios: program times of 2 and 4 s against 4 and 4 s give 6
    // / 8 = 0.75.
    state.counters["program/reference"] = programSeconds / referenceSeconds;
}

int runRegisteredBenchmarks(int argc, char** argv) {
    // Initialize takes the library's own options out of argv before anything runs.
    benchmark::Initialize(&argc, argv);
    if (!referenceKernelIsExact()) {
        return 1;
    }
    std::printf("hardware threads: %u\n", hardwareThreadCount());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bypass
