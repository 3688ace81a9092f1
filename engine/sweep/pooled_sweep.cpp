// The sweep on the worker pool: blocks evaluated by the workers, joined in
// order on the calling thread.
#include "engine/sweep/sweep_blocks.h"
#include "engine/sweep/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace bypass::sweep_blocks {

namespace {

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

bool sweepOnPool(const BlockEvaluator& evaluator, const BlockPlan& plan, OrderedJoin& join,
                 SweepOutlets& outlets, WorkerPool& pool,
                 std::unique_ptr<CurveReduction> firstReduction) {
    return PooledSweep(evaluator, plan, join, outlets, pool, std::move(firstReduction)).run();
}

} // namespace bypass::sweep_blocks
