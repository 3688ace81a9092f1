// A Monte Carlo's results as people and other programs read them: the lines
// the batch program prints, and the envelope as CSV.
#pragma once

#include "engine/tolerance/monte_carlo.h"

#include <functional>
#include <string>
#include <string_view>

namespace bypass {

// "yield: 9780 of 10000 boards meet the target (97.8 %, 95 % interval 97.48 to
// 98.08 %)", without a line end.
std::string yieldSentence(const MonteCarloResult& result);

// Every line, each ending with "\n": what was sampled (boards, seed, how the
// parts were drawn), the yield, where failing boards fail most often and the
// part that matters most there.
std::string monteCarloText(const MonteCarloResult& result, bool seedGiven);

inline constexpr std::string_view envelopeCsvHeader =
    "frequency_Hz,nominal_ohm,min_ohm,p5_ohm,median_ohm,p95_ohm,max_ohm";

// RFC 4180 CSV with CR LF line ends: the header row, then one row per
// frequency, every number the shortest text that reads back as the same double.
void writeEnvelopeCsv(const ToleranceEnvelope& envelope,
                      const std::function<void(std::string_view)>& sink);

} // namespace bypass
