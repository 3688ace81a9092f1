// A fixed set of worker threads for the sweep's evaluation blocks, created once
// and kept for the life of the program.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bypass {

class WorkerPool {
  public:
    explicit WorkerPool(unsigned threadCount);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }

    // Hands task(0) .. task(count - 1) to the workers and returns at once. One
    // batch runs at a time: wait() for it before starting the next.
    void start(std::function<void(int)> task, int count);
    void wait();

    // The pool shared by all sweeps, one worker per hardware thread.
    static WorkerPool& shared();

  private:
    void work();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::function<void(int)> task_;
    int count_ = 0;
    int next_ = 0;
    int done_ = 0;
    bool stopping_ = false;
};

} // namespace bypass
