/*
 * Runs batches of indexed tasks on a fixed set of threads, with one mutex guarding the batch's
 * counters. start() publishes a task and its count, the workers claim indices from next_ under the
 * lock and run them outside it, and wait() blocks until the batch has ended and passes on its
 * first exception. Calls must alternate: start(), then wait().
 */
#include "engine/sweep/worker_pool.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace bypass {

unsigned hardwareThreadCount() {
    // hardware_concurrency() may return 0 when the number is not known.
    return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(unsigned threadCount) {
    threadCount = std::max(1u, threadCount);
    threads_.reserve(threadCount);
    for (unsigned i = 0; i < threadCount; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // Workers look at stopping_ before they claim an index, so setting it during a batch would
        // drop the tasks not yet begun.
        finished_.wait(lock, [this] { return batchEnded(); });
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::start(std::function<void(int)> task, int count) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (inFlight_) {
            throw std::logic_error("WorkerPool::start: the previous batch has not been waited for");
        }
        inFlight_ = true;
        task_ = std::move(task);
        count_ = std::max(0, count);
        next_ = 0;
        running_ = 0;
        failure_ = nullptr;
    }
    wake_.notify_all();
}

void WorkerPool::wait() {
    std::exception_ptr failure;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        finished_.wait(lock, [this] { return batchEnded(); });
        inFlight_ = false;
        task_ = nullptr;
        failure = std::exchange(failure_, nullptr);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || next_ < count_; });
        if (stopping_) {
            return;
        }
        const int index = next_++;
        ++running_;
        // Unlocked so that tasks overlap. task_ stays valid meanwhile: running_ counts this task,
        // which keeps wait() from clearing it.
        lock.unlock();
        std::exception_ptr failure;
        try {
            task_(index);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        --running_;
        if (failure) {
            if (!failure_) {
                failure_ = failure;
            }
            next_ = count_; // the tasks not yet begun are skipped
        }
        if (batchEnded()) {
            finished_.notify_all();
        }
    }
}

} // namespace bypass
