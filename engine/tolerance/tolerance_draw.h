// Random draws for the Monte Carlo that do not depend on the order they are
// made in: every value is a hash of what it is for, so board k gets the same
// parts on one thread or many, alone or among a million others.
//
// A draw's 64 bits are
//   h = mix(mix(mix(mix(seed) ^ board) ^ capacitor) ^ parameter)
// with mix the SplitMix64 finaliser (add 0x9E3779B97F4A7C15, then the two
// xor-shift-multiply rounds), board numbered from 0, capacitor = entry x 2^32
// + copy (entry from 1 as in the list, copy from 0 within the entry's count)
// and parameter 0 capacitance, 1 ESL, 2 ESR, 3 mounting inductance. The top
// 53 bits make u = h / 2^64 in [0, 1).
#pragma once

#include "engine/net/power_net.h"

#include <cstdint>

namespace bypass {

inline constexpr std::uint64_t defaultMonteCarloSeed = 1;

enum class ToleranceParameter : std::uint64_t {
    Capacitance = 0,
    Esl = 1,
    Esr = 2,
    Mounting = 3,
};
inline constexpr int toleranceParameterCount = 4;

const char* toleranceParameterName(ToleranceParameter parameter); // "capacitance", "ESL", ...

// The SplitMix64 finaliser of x + 0x9E3779B97F4A7C15.
std::uint64_t splitMix64(std::uint64_t x);

std::uint64_t drawBits(std::uint64_t seed, std::uint64_t board, std::uint64_t capacitor,
                       ToleranceParameter parameter);

// The top 53 bits as a fraction in [0, 1).
double unitFromBits(std::uint64_t bits);

// x with P(X <= x) = p for the standard normal distribution, 0 < p < 1, by
// Acklam's rational approximation (relative error below 1.2e-9).
double inverseStandardNormal(double p);

// The factor a nominal value is multiplied by, from u in [0, 1): uniform,
// 1 + tolerance (2u - 1); normal, 1 + tolerance z / 3 with z the standard
// normal truncated at +-3 (sigma = tolerance / 3, nothing beyond +-tolerance).
// A tolerance of 0 gives exactly 1.
double toleranceFactor(double u, double tolerance, ToleranceDistribution distribution);

} // namespace bypass
