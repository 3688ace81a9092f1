// A fixed set of worker threads, created by whoever needs them (a program
// creates one pool at start) and handed to the code that uses them.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace bypass {

// One worker for every hardware thread the system reports (at least one).
unsigned hardwareThreadCount();

class WorkerPool {
  public:
    // threadCount workers, at least one.
    explicit WorkerPool(unsigned threadCount);
    // Waits for a batch still in flight, then ends the workers.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned size() const { return static_cast<unsigned>(threads_.size()); }

    // Hands task(0) .. task(count - 1) to the workers and returns at once. One
    // batch runs at a time: starting another before wait() has returned throws
    // std::logic_error.
    void start(std::function<void(int)> task, int count);

    // Returns when every task of the batch has ended. When a task threw, the
    // tasks not yet begun are skipped and the first exception is rethrown
    // here, on the calling thread.
    void wait();

  private:
    void work();
    bool batchEnded() const { return next_ == count_ && running_ == 0; }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::function<void(int)> task_;
    int count_ = 0;
    int next_ = 0;
    int running_ = 0;
    bool inFlight_ = false; // started and not yet waited for
    bool stopping_ = false;
    std::exception_ptr failure_;
};

} // namespace bypass
