// The Optimise window's fields as typed, made into a problem for the
// optimiser: the library, mask and net files read, the numbers checked, the
// first refusal said in words.
#pragma once

#include "engine/optimiser/library_file.h"
#include "engine/optimiser/optimiser.h"

#include <memory>
#include <string>

namespace bypass {

struct OptimiseFieldTexts {
    std::string libraryPath;
    std::string fromHz, toHz;
    std::string target;   // ohms, as the main window's target field takes them
    std::string maskPath; // when given, the target instead of `target`
    std::string netPath;  // optional
    OptimiseObjective objective = OptimiseObjective::Count;
    std::string maxTotal;  // empty: no limit
    std::string timeLimit; // seconds; empty: no limit
};

struct PreparedOptimise {
    std::unique_ptr<OptimiseProblem> problem = std::make_unique<OptimiseProblem>();
    LibraryFile library;
    double timeLimitSeconds = 0;
    std::string error;   // empty when the problem is ready
    std::string warning; // the band reaching past the mask's points
};

// The numbers are checked before any file is read.
PreparedOptimise prepareOptimise(const OptimiseFieldTexts& texts);

} // namespace bypass
