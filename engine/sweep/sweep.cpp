/*
 * Runs a sweep from block plan to final outlet calls, and works out a single impedance on request.
 * Both public sweeps reduce to one routine, which cuts the range into blocks, has them evaluated
 * on the pool or the calling thread, and feeds them through one ordered join. The closing curve
 * point needs the join's last point, so it can only follow a completed run.
 */
#include "engine/sweep/sweep.h"

#include "engine/sweep/admittance_kernel.h"
#include "engine/sweep/sweep_blocks.h"
#include "engine/sweep/worker_pool.h"

#include <memory>
#include <vector>

namespace bypass {

using namespace sweep_blocks;

const char* turnKindText(TurnKind kind) {
    return kind == TurnKind::Min ? "Min" : "Max";
}

BankImpedance bankImpedance(double omega, const CapacitorBank& bank, double valueCount) {
    BankColumns columns(bank, valueCount);
    double susceptance = 0;
    double conductance = 0;
    admittancePortable(columns, &omega, 1, &susceptance, &conductance);
    return {magnitudeOf(susceptance, conductance), phaseOf(susceptance, conductance)};
}

namespace {

bool sweepWith(const CapacitorBank& bank, double valueCount, const NetTerms& net,
               const SweepRange& range, SweepOutlets& outlets, const SweepOptions& options) {
    const BankColumns columns(bank, valueCount);
    const BlockEvaluator evaluator(columns, range, net);
    OrderedJoin join(evaluator.startFrequency(), outlets);

    BlockPlan plan;
    plan.totalPoints = sweepPointCount(range);
    // A pool of one worker counts as none: the calling thread then evaluates the points itself.
    WorkerPool* pool = options.pool != nullptr && options.pool->size() > 1 ? options.pool : nullptr;
    // Requested before the block size is chosen, because whether it is null decides how large a
    // block may grow.
    std::unique_ptr<CurveReduction> firstReduction = outlets.newCurveReduction();
    plan.pointsPerBlock =
        options.pointsPerBlock > 0
            ? options.pointsPerBlock
            : choosePointsPerBlock(plan.totalPoints, columns.size(),
                                   pool != nullptr ? pool->size() : 1, firstReduction != nullptr);

    const bool completed =
        pool != nullptr
            ? sweepOnPool(evaluator, plan, join, outlets, *pool, std::move(firstReduction))
            : sweepOnCallingThread(evaluator, plan, join, outlets, std::move(firstReduction));
    if (!completed) {
        return false;
    }

    // One step of the last decade past the last point: with exponents 3 to 5 and stepFraction
    // 0.01, a last multiplier of 100 gives 100 + 10 * 0.01 = 100.1, or 100100 Hz.
    const int decades = range.endExponent - range.startExponent;
    const double pastLast =
        join.lastPoint().multiplier + powerOfTen(decades - 1) * range.stepFraction;
    outlets.curvePoint(evaluator.startFrequency() * pastLast, join.lastPoint().magnitude);

    // Slots count from 1. Markers keep slot order, unsorted, and a value with a count below 1 gets
    // none.
    std::vector<double> resonances;
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        if (bank.count[i] >= 1) {
            resonances.push_back(bank.resonantFrequency[i]);
        }
    }
    outlets.resonanceList(resonances);
    return true;
}

} // namespace

bool sweepImpedance(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                    SweepOutlets& outlets, const SweepOptions& options) {
    return sweepWith(bank, valueCount, NetTerms{}, range, outlets, options);
}

bool sweepImpedance(const NetCircuit& circuit, const SweepRange& range, SweepOutlets& outlets,
                    const SweepOptions& options) {
    return sweepWith(circuit.effectiveBank, circuit.valueCount, circuit.terms(), range, outlets,
                     options);
}

std::int64_t sweepPointCount(const SweepRange& range) {
    // Walks the same plan the evaluator steps through, so block boundaries and points agree.
    FrequencyPlan plan(range);
    return plan.skip(INT64_MAX);
}

} // namespace bypass
