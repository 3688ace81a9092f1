// What the benchmarks share: the standard workloads, a background load of
// busy threads, and timing the program against the reference kernel in turn,
// in the same run, so that the ratio holds however busy the machine is.
#pragma once

#include "engine/sweep/admittance_kernel.h"
#include "engine/sweep/frequency_plan.h"
#include "engine/sweep/sweep.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace bypass {

// W1: N = 500, 10^6..10^9 Hz at " .01 %" (270,002 points); W2: the same from
// 10^5 to 10^10 at " .001 % *" (4,500,002 points); W3: as W2 with R = 0.00005,
// so the run refines the step ten times again (45,000,003 points); W4: N = 2
// as W1. One capacitor of each value.
struct Workload {
    const char* values;     // as typed into the main window
    const char* resistance; // ohms, as typed
    SweepRange chosen;      // as chosen on the main window
    SweepRange swept;       // what the run then sweeps
};
const Workload& workload(int number); // 1 .. 4

// The internal bank of a workload, as the run builds it.
std::unique_ptr<CapacitorBank> workloadBank(const Workload& workload);

// The reference kernel over as many points, and the same range, as the
// workload's sweep; returns its checksum.
double referenceForWorkload(const BankColumns& bank, const Workload& workload, unsigned threads);

// Checks the reference kernel against the program's on a workload bank, and
// says so on standard error when it differs (the comparison would be void).
bool referenceKernelIsExact();

// Runs the benchmarks registered so far with the command line's options,
// once the reference kernel is found exact; the exit status of a bench program.
int runRegisteredBenchmarks(int argc, char** argv);

// Threads that keep cores busy with divisions while they exist.
class BackgroundLoad {
  public:
    explicit BackgroundLoad(int threads);
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Times `program` and `reference` in turn, the one first and then the other,
// every iteration, and reports each one's seconds and the ratio program /
// reference (below 1: the program is faster). The benchmark's own time is the
// program's. `prepare`, when given, runs untimed before every program run.
void timeAgainstReference(benchmark::State& state, const std::function<void()>& program,
                          const std::function<void()>& reference,
                          const std::function<void()>& prepare = nullptr);

} // namespace bypass
