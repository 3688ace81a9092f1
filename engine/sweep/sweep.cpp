#include "engine/sweep/sweep.h"

#include "engine/sweep/admittance_kernel.h"
#include "engine/sweep/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

namespace bypass {

namespace {

constexpr double twoPi = 2 * pi;

// Points evaluated together inside a block: small enough for every array of
// them to stay in the first-level cache.
constexpr int chunkPoints = 512;

double magnitudeOf(double susceptance, double conductance) {
    return std::pow(susceptance * susceptance + conductance * conductance, -0.5);
}

double phaseOf(double susceptance, double conductance) {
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
TurningPoint turningPointAt(double startFrequency, const PointValues& point, bool risingAfter) {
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
int choosePointsPerBlock(std::int64_t totalPoints, size_t values, unsigned threads,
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
int ringDepth(unsigned workers, bool condensed) {
    return (condensed ? 16 : 4) * static_cast<int>(workers);
}

// The calling thread alone: each block evaluated, then joined.
bool sweepOnCallingThread(const BlockEvaluator& evaluator, const BlockPlan& plan, OrderedJoin& join,
                          SweepOutlets& outlets, std::unique_ptr<CurveReduction> reduction) {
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

// The pool's workers take the blocks in order, each the next one free, and
// leave them in a ring of slots; the calling thread joins them from the ring
// in order as they are finished. No worker waits for another: a worker waits
// only when the ring is full, which happens when the calling thread, or the
// one block it is waiting for, falls a whole ring behind.
class PooledSweep {
  public:
    // The first slot takes `firstReduction`; the others ask the outlets for theirs.
    PooledSweep(const BlockEvaluator& evaluator, const BlockPlan& plan, OrderedJoin& join,
                SweepOutlets& outlets, WorkerPool& pool,
                std::unique_ptr<CurveReduction> firstReduction)
        : evaluator_(evaluator), plan_(plan), join_(join), outlets_(outlets), pool_(pool),
          depth_(ringDepth(pool.size(), firstReduction != nullptr)),
          wakeBatch_(std::max(1, depth_ / 8)),
          slots_(std::make_unique<Block[]>(static_cast<size_t>(depth_))) {
        slots_[0].reduction = std::move(firstReduction);
        for (int i = 1; i < depth_; ++i) {
            slots_[i].reduction = outlets.newCurveReduction();
        }
    }

    bool run() {
        const int workers =
            static_cast<int>(std::min<std::int64_t>(pool_.size(), plan_.blockCount()));
        pool_.start(
            [this](int) {
                try {
                    work();
                } catch (...) {
                    stop();
                    throw; // for the pool to hand to wait()
                }
            },
            workers);
        // Whatever way this ends, no worker may still be using the slots.
        struct Ending {
            PooledSweep& sweep;
            bool waited = false;
            ~Ending() {
                if (!waited) {
                    sweep.stop();
                    try {
                        sweep.pool_.wait();
                    } catch (...) { // the exception on its way out takes precedence
                    }
                }
            }
        } ending{*this};

        bool completed = true;
        std::int64_t pointsDone = 0;
        for (std::int64_t index = 0; index < plan_.blockCount(); ++index) {
            Block& block = slots_[static_cast<size_t>(index % depth_)];
            if (!waitFor(block, index, pointsDone)) {
                completed = false;
                break;
            }
            join_.join(block);
            pointsDone += block.count;
            joined_.store(index + 1);
            if ((index + 1) % wakeBatch_ == 0 && workersWaiting_.load() > 0) {
                { std::lock_guard<std::mutex> lock(mutex_); }
                slotFreed_.notify_all();
            }
            if (!outlets_.keepGoing(pointsDone, plan_.totalPoints)) {
                completed = false;
                break;
            }
        }
        if (!completed) {
            stop();
        }
        ending.waited = true;
        pool_.wait(); // rethrows what a worker threw
        return completed;
    }

  private:
    void stop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_.store(true);
        }
        blockFinished_.notify_all();
        slotFreed_.notify_all();
    }

    void work() {
        auto scratch = std::make_unique<Scratch>();
        while (!stopping_.load(std::memory_order_relaxed)) {
            const std::int64_t index = nextBlock_.fetch_add(1, std::memory_order_relaxed);
            if (index >= plan_.blockCount()) {
                return;
            }
            // The slot is free once the block a ring earlier has been joined.
            const std::int64_t slotFree = index - depth_ + 1; // blocks joined by then
            if (joined_.load() < slotFree) {
                // Woken with the others once a whole batch of slots is free,
                // not once for every block joined.
                const std::int64_t wakeAt = (slotFree + wakeBatch_ - 1) / wakeBatch_ * wakeBatch_;
                std::unique_lock<std::mutex> lock(mutex_);
                ++workersWaiting_;
                slotFreed_.wait(lock, [&] { return stopping_.load() || joined_.load() >= wakeAt; });
                --workersWaiting_;
                if (stopping_.load()) {
                    return;
                }
            }
            Block& block = slots_[static_cast<size_t>(index % depth_)];
            plan_.place(block, index);
            if (!evaluator_.evaluate(block, *scratch, stopping_)) {
                return;
            }
            // Whichever of the two stores the other thread reads second, one
            // of them sees the other's: the calling thread either finds the
            // block finished or is woken.
            block.finished.store(index);
            if (awaitedBlock_.load() == index) {
                { std::lock_guard<std::mutex> lock(mutex_); }
                blockFinished_.notify_all();
            }
        }
    }

    // Waits for the block at `index`, asking keepGoing every few milliseconds
    // meanwhile, so that the caller's window stays painted and can stop the
    // sweep. False when the sweep is to stop.
    bool waitFor(const Block& block, std::int64_t index, std::int64_t pointsDone) {
        if (block.finished.load() == index) {
            return true;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        awaitedBlock_.store(index);
        bool keepGoing = true;
        while (block.finished.load() != index && !stopping_.load() && keepGoing) {
            if (blockFinished_.wait_for(lock, std::chrono::milliseconds(20)) ==
                std::cv_status::timeout) {
                lock.unlock();
                keepGoing = outlets_.keepGoing(pointsDone, plan_.totalPoints);
                lock.lock();
            }
        }
        awaitedBlock_.store(-1);
        return block.finished.load() == index && keepGoing;
    }

    const BlockEvaluator& evaluator_;
    const BlockPlan& plan_;
    OrderedJoin& join_;
    SweepOutlets& outlets_;
    WorkerPool& pool_;
    const int depth_;
    // Workers waiting for a slot are woken when the calling thread has joined
    // a multiple of this many blocks; at most a ring's depth, so that the
    // multiple a worker waits for lies no later than its own block.
    const int wakeBatch_;
    std::unique_ptr<Block[]> slots_;
    std::mutex mutex_;
    std::condition_variable blockFinished_;
    std::condition_variable slotFreed_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::int64_t> nextBlock_{0};
    std::atomic<std::int64_t> joined_{0};        // blocks joined so far
    std::atomic<std::int64_t> awaitedBlock_{-1}; // the block the calling thread sleeps on
    std::atomic<int> workersWaiting_{0};
};

} // namespace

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
    WorkerPool* pool = options.pool != nullptr && options.pool->size() > 1 ? options.pool : nullptr;
    std::unique_ptr<CurveReduction> firstReduction = outlets.newCurveReduction();
    plan.pointsPerBlock =
        options.pointsPerBlock > 0
            ? options.pointsPerBlock
            : choosePointsPerBlock(plan.totalPoints, columns.size(),
                                   pool != nullptr ? pool->size() : 1, firstReduction != nullptr);

    const bool completed =
        pool != nullptr
            ? PooledSweep(evaluator, plan, join, outlets, *pool, std::move(firstReduction)).run()
            : sweepOnCallingThread(evaluator, plan, join, outlets, std::move(firstReduction));
    if (!completed) {
        return false;
    }

    const int decades = range.endExponent - range.startExponent;
    const double pastLast =
        join.lastPoint().multiplier + powerOfTen(decades - 1) * range.stepFraction;
    outlets.curvePoint(evaluator.startFrequency() * pastLast, join.lastPoint().magnitude);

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
    FrequencyPlan plan(range);
    return plan.skip(INT64_MAX);
}

} // namespace bypass
