// One optimiser search on a thread of its own, so the window stays alive: it
// is started, watched through its progress, stopped early or left to end, and
// its result collected once it has.
#pragma once

#include "engine/optimiser/optimiser.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace bypass {

class WorkerPool;

class OptimiseSearch {
  public:
    // The search spreads its boxes over `pool`'s workers (none: its own thread
    // does it all).
    explicit OptimiseSearch(WorkerPool* pool) : pool_(pool) {}
    // Stops a search still going and waits for it.
    ~OptimiseSearch();
    OptimiseSearch(const OptimiseSearch&) = delete;
    OptimiseSearch& operator=(const OptimiseSearch&) = delete;

    // Starts solving `problem` (one that checkProblem accepts). Only while no
    // search is going.
    void start(std::unique_ptr<OptimiseProblem> problem, double timeLimitSeconds);
    // Asks the search to stop, as its time limit would.
    void stop() { stopRequested_.store(true); }

    // Started and not yet collected.
    bool isRunning() const { return thread_.joinable(); }
    // The result once the search has ended (then the thread is joined and the
    // search can be started again); nothing while it goes on.
    std::optional<OptimiseResult> collect();

    // Empty, or why the last search ended without a result (its result is
    // then "unknown").
    const std::string& failure() const { return failure_; }

    // How far the search has come; valid from start() until the next start().
    const OptimiseProgress& progress() const { return *progress_; }

  private:
    WorkerPool* pool_;
    std::unique_ptr<OptimiseProblem> problem_;
    std::unique_ptr<OptimiseProgress> progress_ = std::make_unique<OptimiseProgress>();
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> ended_{false};
    OptimiseResult result_;
    std::string failure_;
    std::thread thread_;
};

} // namespace bypass
