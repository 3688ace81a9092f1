// The sweep's inner parts, shared by the sweep on the calling thread
// (sweep.cpp) and the sweep on the worker pool (pooled_sweep.cpp): blocks of
// points, their evaluation and turning-point search, and the ordered join
// that hands them to the outlets. Not for use outside the sweep.
#pragma once

#include "engine/sweep/admittance_kernel.h"
#include "engine/sweep/sweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace bypass::sweep_blocks {

constexpr double twoPi = 2 * pi;

// Points evaluated together inside a block: small enough for every array of
// them to stay in the first-level cache.
constexpr int chunkPoints = 512;

inline double magnitudeOf(double susceptance, double conductance) {
    return std::pow(susceptance * susceptance + conductance * conductance, -0.5);
}

inline double phaseOf(double susceptance, double conductance) {
    return std::atan(-susceptance / conductance) * 180 / pi;
}

// What the turning-point search keeps of a point.
struct PointValues {
    double multiplier = 0;
    double magnitude = 0;
    double susceptance = 0;
    double conductance = 0;
};

// The previous point was a turning point: a minimum when the magnitude rises
// after it, a maximum otherwise; its phase is worked out only now.
inline TurningPoint turningPointAt(double startFrequency, const PointValues& point,
                                   bool risingAfter) {
    TurningPoint turn;
    turn.frequencyMHz = startFrequency * point.multiplier / 1e6;
    turn.magnitudeOhms = point.magnitude;
    turn.kind = risingAfter ? TurnKind::Min : TurnKind::Max;
    turn.phaseDegrees = phaseOf(point.susceptance, point.conductance);
    return turn;
}

// A stretch of consecutive points as the thread that evaluated it leaves it
// for the calling thread: what the turning-point search needs at its two
// edges, the turning points found inside it, and its curve. Whether the first
// point is a turning point, and whether the point before the block is, depends
// on the block before; the calling thread settles that when it joins them.
struct Block {
    std::int64_t firstPoint = 0;
    int count = 0;
    PointValues first, last;
    bool secondRising = false; // the second point's magnitude is above the first's
    bool lastRising = false;   // the last point's magnitude is above the one before
    // The curve in pieces: the first point alone, then one piece up to each
    // turning point found from the third point on, then the rest. pieceEnds
    // holds where each piece ends; turns[i] comes after piece i + 1.
    std::vector<int> pieceEnds;
    std::vector<TurningPoint> turns;
    // The curve condensed by the outlet's reduction, or else its points.
    std::unique_ptr<CurveReduction> reduction;
    std::vector<double> frequencies, magnitudes;
    // The index of the block this slot last finished, for the hand-over.
    std::atomic<std::int64_t> finished{-1};
};

// Each thread's own arrays for one chunk of points.
struct Scratch {
    double multiplier[chunkPoints];
    double frequency[chunkPoints];
    double omega[chunkPoints];
    double susceptance[chunkPoints];
    double conductance[chunkPoints];
    double magnitude[chunkPoints];
};

// Evaluates a block of points and searches it for turning points; runs on any
// thread, and only reads what it shares with the others.
class BlockEvaluator {
  public:
    BlockEvaluator(const BankColumns& bank, const SweepRange& range, const NetTerms& net)
        : bank_(bank), range_(range), startFrequency_(powerOfTen(range.startExponent)),
          kernel_(bestAdmittanceKernel()), net_(net) {}

    double startFrequency() const { return startFrequency_; }

    // False when `stopping` was raised on the way; the block is then unusable.
    bool evaluate(Block& block, Scratch& scratch, const std::atomic<bool>& stopping) const {
        // The plan's multipliers accumulate from the decade's start; the skip
        // arrives at exactly the multiplier the additions would have reached.
        FrequencyPlan plan(range_);
        plan.skip(block.firstPoint);
        block.pieceEnds.clear();
        block.turns.clear();
        CurveReduction* reduction = block.reduction.get();
        if (reduction != nullptr) {
            reduction->clear();
        } else {
            block.frequencies.resize(static_cast<size_t>(block.count));
            block.magnitudes.resize(static_cast<size_t>(block.count));
        }
        PointValues previous;
        bool previousRising = false;
        for (int done = 0; done < block.count; done += chunkPoints) {
            if (stopping.load(std::memory_order_relaxed)) {
                return false;
            }
            const int n = std::min(chunkPoints, block.count - done);
            double* frequency = reduction != nullptr ? scratch.frequency : &block.frequencies[done];
            double* magnitude = reduction != nullptr ? scratch.magnitude : &block.magnitudes[done];
            for (int i = 0; i < n; ++i) {
                const double m = plan.multiplier();
                scratch.multiplier[i] = m;
                frequency[i] = startFrequency_ * m;
                scratch.omega[i] = startFrequency_ * (m * twoPi);
                plan.advance();
            }
            kernel_(bank_, scratch.omega, n, scratch.susceptance, scratch.conductance);
            if (net_.any()) {
                for (int i = 0; i < n; ++i) {
                    addNetTerms(net_, scratch.omega[i], scratch.conductance[i],
                                scratch.susceptance[i]);
                }
            }
            for (int i = 0; i < n; ++i) {
                magnitude[i] = magnitudeOf(scratch.susceptance[i], scratch.conductance[i]);
            }
            int pieceStart = 0; // in this chunk
            for (int i = 0; i < n; ++i) {
                const int index = done + i;
                const PointValues here{scratch.multiplier[i], magnitude[i], scratch.susceptance[i],
                                       scratch.conductance[i]};
                if (index == 0) {
                    block.first = here;
                } else {
                    const bool rising = here.magnitude > previous.magnitude;
                    if (index == 1 || rising != previousRising) {
                        if (index == 1) {
                            block.secondRising = rising;
                        } else {
                            block.turns.push_back(
                                turningPointAt(startFrequency_, previous, rising));
                        }
                        if (reduction != nullptr) {
                            reduction->add(frequency + pieceStart, magnitude + pieceStart,
                                           i - pieceStart);
                            reduction->cut();
                        }
                        block.pieceEnds.push_back(index);
                        pieceStart = i;
                    }
                    previousRising = rising;
                }
                previous = here;
            }
            if (reduction != nullptr) {
                reduction->add(frequency + pieceStart, magnitude + pieceStart, n - pieceStart);
            }
        }
        if (reduction != nullptr) {
            reduction->cut();
        }
        block.pieceEnds.push_back(block.count);
        block.last = previous;
        block.lastRising = previousRising;
        return true;
    }

  private:
    const BankColumns& bank_;
    SweepRange range_;
    double startFrequency_;
    AdmittanceKernel kernel_;
    NetTerms net_;
};

// Joins the blocks in sweep order on the calling thread and calls the outlets
// exactly as a point-by-point scan would: a point is a turning point when the
// direction of the magnitude changes after it.
class OrderedJoin {
  public:
    OrderedJoin(double startFrequency, SweepOutlets& outlets)
        : startFrequency_(startFrequency), outlets_(outlets) {}

    void join(const Block& block) {
        bool rising = block.first.magnitude > previous_.magnitude;
        if (firstPoint_) {
            outlets_.curveStart(startFrequency_ * block.first.multiplier, block.first.magnitude);
            firstPoint_ = false;
            // There is no point before the first to be a turning point,
            // however large the first magnitude is.
            rising = false;
        }
        if (rising != previousRising_) {
            outlets_.turningPoint(turningPointAt(startFrequency_, previous_, rising));
        }
        handOverPiece(block, 0);
        if (block.count >= 2) {
            if (block.secondRising != rising) {
                outlets_.turningPoint(
                    turningPointAt(startFrequency_, block.first, block.secondRising));
            }
            for (size_t piece = 1; piece < block.pieceEnds.size(); ++piece) {
                handOverPiece(block, piece);
                if (piece - 1 < block.turns.size()) {
                    outlets_.turningPoint(block.turns[piece - 1]);
                }
            }
            previousRising_ = block.lastRising;
        } else {
            previousRising_ = rising;
        }
        previous_ = block.last;
    }

    const PointValues& lastPoint() const { return previous_; }

  private:
    void handOverPiece(const Block& block, size_t piece) {
        if (block.reduction != nullptr) {
            outlets_.curvePiece(*block.reduction, static_cast<int>(piece));
            return;
        }
        const int begin = piece == 0 ? 0 : block.pieceEnds[piece - 1];
        const int end = block.pieceEnds[piece];
        outlets_.curvePoints(&block.frequencies[static_cast<size_t>(begin)],
                             &block.magnitudes[static_cast<size_t>(begin)], end - begin);
    }

    double startFrequency_;
    SweepOutlets& outlets_;
    bool firstPoint_ = true;
    bool previousRising_ = false;
    PointValues previous_{0, 10000000, 0, 0};
};

// How the points are cut into blocks.
struct BlockPlan {
    std::int64_t totalPoints = 0;
    int pointsPerBlock = 1;

    std::int64_t blockCount() const { return (totalPoints + pointsPerBlock - 1) / pointsPerBlock; }
    void place(Block& block, std::int64_t index) const {
        block.firstPoint = index * pointsPerBlock;
        block.count = static_cast<int>(
            std::min<std::int64_t>(pointsPerBlock, totalPoints - block.firstPoint));
    }
};

// Many blocks for every thread, so that they all finish close together
// whatever else the machine is doing, each large enough to make handing it
// over cheap and no larger than needed (a block holding its points keeps
// them until the calling thread has handed them out).
inline int choosePointsPerBlock(std::int64_t totalPoints, size_t values, unsigned threads,
                                bool condensed) {
    const std::int64_t wanted = totalPoints / (static_cast<std::int64_t>(threads) * 32);
    const std::int64_t smallest = std::max<std::int64_t>(256, 262144 / std::max<size_t>(1, values));
    const std::int64_t largest = condensed ? 16384 : 4096;
    return static_cast<int>(std::min(std::max(wanted, smallest), largest));
}

// Slots enough for the workers to run well ahead of the calling thread, which
// may be slow to wake on a busy machine, as long as the slots stay small: a
// slot that holds its points rather than a condensed curve keeps a block of
// them.
inline int ringDepth(unsigned workers, bool condensed) {
    return (condensed ? 16 : 4) * static_cast<int>(workers);
}

// The calling thread alone: each block evaluated, then joined.
inline bool sweepOnCallingThread(const BlockEvaluator& evaluator, const BlockPlan& plan,
                                 OrderedJoin& join, SweepOutlets& outlets,
                                 std::unique_ptr<CurveReduction> reduction) {
    Block block;
    block.reduction = std::move(reduction);
    auto scratch = std::make_unique<Scratch>();
    const std::atomic<bool> neverStopped{false};
    std::int64_t pointsDone = 0;
    for (std::int64_t index = 0; index < plan.blockCount(); ++index) {
        plan.place(block, index);
        evaluator.evaluate(block, *scratch, neverStopped);
        join.join(block);
        pointsDone += block.count;
        if (!outlets.keepGoing(pointsDone, plan.totalPoints)) {
            return false;
        }
    }
    return true;
}

// The blocks evaluated by the pool's workers and joined in order on the
// calling thread (pooled_sweep.cpp); false when the outlets stopped it.
bool sweepOnPool(const BlockEvaluator& evaluator, const BlockPlan& plan, OrderedJoin& join,
                 SweepOutlets& outlets, WorkerPool& pool,
                 std::unique_ptr<CurveReduction> firstReduction);

} // namespace bypass::sweep_blocks
