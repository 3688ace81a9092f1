// The batch program's Monte Carlo over part tolerances: --monte-carlo N,
// --seed S and --envelope FILE, run after the nominal run on the net's
// tolerances, its lines printed and its envelope written.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/sweep/frequency_plan.h"
#include "engine/sweep/sweep.h"
#include "engine/tolerance/monte_carlo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

class WorkerPool;

struct ToleranceRequest {
    std::int64_t boards = 0; // 0: no Monte Carlo
    std::uint64_t seed = defaultMonteCarloSeed;
    bool seedGiven = false;
    std::string envelopeFile; // empty when not asked for

    bool wanted() const { return boards > 0; }
};

// The value of --monte-carlo: a whole number of boards from 1 to 10^7, or the message.
std::string readBoardCount(std::string_view text, std::int64_t& boards);
// The value of --seed: a whole number from 0 to 2^64 - 1, or the message.
std::string readSeed(std::string_view text, std::uint64_t& seed);

// Before the run, once the net has been read: the net must state tolerances,
// each within 0 (inclusive) and 1. Returns an empty text or the refusal.
std::string checkToleranceNet(const ToleranceRequest& request, const PowerNet& net);

struct ToleranceStudy {
    std::optional<MonteCarloResult> result;
    std::string printed;             // the lines for standard output
    std::vector<std::string> errors; // a Monte Carlo that failed, an envelope not written
};

// The Monte Carlo of a completed run: its bank and net, its range, the
// turning points its sweep reported and the target, on the grid of
// pointsPerDecade that --csv uses; the envelope written when asked for.
ToleranceStudy runToleranceStudy(const ToleranceRequest& request, const CapacitorBank& bank,
                                 double valueCount, const PowerNet& net, const SweepRange& range,
                                 const std::vector<TurningPoint>& turns, double targetOhms,
                                 int pointsPerDecade, WorkerPool* pool);

} // namespace bypass
