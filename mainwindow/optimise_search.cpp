/*
 * Runs optimiseSelection on one thread and shares two atomics with it: one asks it to stop, the
 * other tells that it has ended. The thread stays joinable until collect() or the destructor joins
 * it, and until then start() throws.
 */
#include "mainwindow/optimise_search.h"

#include <stdexcept>
#include <utility>

namespace bypass {

OptimiseSearch::~OptimiseSearch() {
    if (thread_.joinable()) {
        stop();
        thread_.join();
    }
}

void OptimiseSearch::start(std::unique_ptr<OptimiseProblem> problem, double timeLimitSeconds) {
    if (thread_.joinable()) {
        throw std::logic_error("an optimiser search is still going");
    }
    problem_ = std::move(problem);
    progress_ = std::make_unique<OptimiseProgress>();
    stopRequested_.store(false);
    ended_.store(false);
    failure_.clear();
    OptimiseOptions options;
    options.pool = pool_;
    options.timeLimitSeconds = timeLimitSeconds;
    options.cancel = &stopRequested_;
    options.progress = progress_.get();
    thread_ = std::thread([this, options] {
        try {
            result_ = optimiseSelection(*problem_, options);
        } catch (const std::exception& error) {
            // An exception leaving a thread's function would end the program, so it becomes a
            // blank result and a text.
            result_ = OptimiseResult{};
            result_.objective = problem_->objective;
            failure_ = error.what();
        }
        // Set last, so collect() finds the result already written.
        ended_.store(true);
    });
}

std::optional<OptimiseResult> OptimiseSearch::collect() {
    if (!thread_.joinable() || !ended_.load()) {
        return std::nullopt;
    }
    thread_.join();
    return result_;
}

} // namespace bypass
