// The values of the batch program's options, read from their texts: each
// reader takes the whole text as one number (or numbers), checks its range
// and refuses anything else with a message saying what is wrong.
#pragma once

#include "engine/analysis/rail_target.h"
#include "engine/analysis/target_compliance.h"
#include "engine/analysis/touchstone_part.h"

#include <string>
#include <string_view>

namespace bypass {

struct PointsPerDecade {
    int value = 0;
    std::string error; // empty when value is usable
};

// A whole number from 1 to 10000.
PointsPerDecade parsePointsPerDecade(std::string_view text);

// The rail as "V,PERCENT,AMPS", for example "1.8,3,5", each value as the
// rail dialog's field takes it.
RailTargetResult parseTargetFromRail(std::string_view text);

// The most capacitors --count takes.
inline constexpr double maximumCount = 1000000;

struct Count {
    double value = 0;
    std::string error; // empty when value is usable
};

// Capacitors of a part in the bank: a whole number from 0 to 1000000.
Count parseCount(std::string_view text);

struct Band {
    FitBand band;
    std::string error; // empty when band is usable
};

// "F1,F2": two frequencies in Hz, 0 or more, the second above the first.
Band parseFitBand(std::string_view text);

inline constexpr int maximumThreadCount = 1024;

struct ThreadCount {
    int value = 0;
    std::string error; // empty when value is usable
};

// Workers of a run: a whole number from 1 to 1024.
ThreadCount parseThreadCount(std::string_view text);

} // namespace bypass
