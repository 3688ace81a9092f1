/*
 * Runs a batch of numbered tasks on long-lived threads, with one mutex guarding the batch's
 * counters. start publishes the batch and wakes the workers, which take the next index under the
 * lock and run it unlocked; the last to finish wakes wait. Destruction drops indices not yet taken
 * but joins the tasks already running.
 */
#include "worker_pool.h"

#include <algorithm>

namespace bypass {

WorkerPool::WorkerPool(unsigned threadCount) {
    for (unsigned i = 0; i < threadCount; ++i) {
        threads_.emplace_back([this] { work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
        task_ = std::move(task);
        count_ = count;
        next_ = 0;
        done_ = 0;
    }
    wake_.notify_all();
}

void WorkerPool::wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [this] { return done_ == count_; });
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        wake_.wait(lock, [this] { return stopping_ || next_ < count_; });
        if (stopping_) {
            return;
        }
        const int index = next_++;
        lock.unlock();
        // Read without the lock, so task_ must not be replaced until wait has returned.
        task_(index);
        lock.lock();
        if (++done_ == count_) {
            finished_.notify_all();
        }
    }
}

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()));
    return pool;
}

} // namespace bypass
