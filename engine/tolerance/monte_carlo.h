// Monte Carlo over the parts' tolerances: how many sampled boards meet the
// target, how sure that share is, where the failing boards fail and which
// part matters most there, and the spread of |Z| over the boards.
//
// Every board is judged on the same list of frequencies (the log grid of the
// run's band) with every local maximum between them closed in on, and fails
// where |Z| exceeds the target anywhere. The results are the same bits on any
// number of threads: each board's parts come from the counter-based draws of
// tolerance_draw.h, and every sum over boards is of whole numbers.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/sweep/sweep_frequency.h"
#include "engine/tolerance/tolerance_draw.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bypass {

class WorkerPool;

inline constexpr std::int64_t maximumMonteCarloBoards = 10'000'000;
// The envelope keeps every board's |Z| at every frequency until the
// percentiles are taken; beyond this it is refused rather than exhausting memory.
inline constexpr std::int64_t maximumEnvelopeBytes = std::int64_t{2} << 30;

struct MonteCarloSettings {
    std::int64_t boards = 0;
    std::uint64_t seed = defaultMonteCarloSeed;
    double targetOhms = 0;
    // The frequencies every board is judged on, in increasing order.
    std::vector<SweepFrequency> frequencies;
    bool keepEnvelope = false;
};

struct YieldInterval {
    double low = 0, high = 0; // fractions from 0 to 1
};

// The Wilson score interval of k successes in n trials at z = 1.959963984540054
// (95 %).
YieldInterval wilsonInterval(std::int64_t k, std::int64_t n);

// Where failing boards fail most often: the frequencies around the one where
// most boards exceed the target, as far on either side as at least half as
// many do.
struct FailureBand {
    double fromHz = 0, toHz = 0;
    double mostOftenHz = 0;
    std::int64_t boardsExceedingThere = 0;
};

// One-at-a-time sensitivity: the nominal board with one parameter of every
// capacitor of one entry moved to either end of its tolerance, and the
// relative change of the highest |Z| in the failure band.
struct PartSensitivity {
    int entry = 0; // numbered from 1, as in the list file
    ToleranceParameter parameter = ToleranceParameter::Capacitance;
    double toleranceFraction = 0;
    double relativeChange = 0; // |Z_max changed - Z_max nominal| / Z_max nominal
};

// |Z| over the boards at each frequency of the list. The percentiles are
// taken between the sorted boards by linear interpolation at rank q (N - 1);
// the nominal column is the sweep's own |Z| of the nominal net.
struct ToleranceEnvelope {
    std::vector<double> frequencyHz, nominalOhms, minimumOhms, p5Ohms, medianOhms, p95Ohms,
        maximumOhms;
};

struct MonteCarloResult {
    std::int64_t boards = 0;
    std::int64_t boardsMeetingTarget = 0;
    std::uint64_t seed = 0;
    ToleranceDistribution distribution = ToleranceDistribution::Uniform;
    double targetOhms = 0;
    double yield = 0; // boardsMeetingTarget / boards
    YieldInterval interval;
    bool nominalMeetsTarget = false;           // judged the same way as every board
    std::optional<FailureBand> failureBand;    // none when no board fails
    std::optional<PartSensitivity> sensitive;  // the part that matters most there
    std::optional<ToleranceEnvelope> envelope; // when asked for
    // Boards x branches x frequencies: the kernel's work, the search's not counted.
    std::int64_t branchEvaluations = 0;
    bool stopped = false; // progress asked to stop; the rest is not filled
    std::string error;    // the settings or the net cannot be used; nothing else is filled
};

// Called between rounds of boards, on the calling thread; false stops.
using MonteCarloProgress = std::function<bool(std::int64_t boardsDone, std::int64_t boards)>;

// The Monte Carlo of values 1 .. valueCount of the bank with its net (the
// circuit is applyNet of them). Without a pool the calling thread evaluates
// every board; the result is the same bits either way.
MonteCarloResult runMonteCarlo(const CapacitorBank& bank, const NetCircuit& circuit,
                               const PowerNet& net, const MonteCarloSettings& settings,
                               WorkerPool* pool, const MonteCarloProgress& progress = nullptr);

} // namespace bypass
