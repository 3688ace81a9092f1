#include "engine/sweep/frequency_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace bypass {

double powerOfTen(int exponent) {
    static constexpr std::array<double, 11> powers = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                                      1e6, 1e7, 1e8, 1e9, 1e10};
    if (exponent < 0 || exponent > 10) {
        throw std::invalid_argument("frequency exponent outside 0..10");
    }
    return powers[static_cast<size_t>(exponent)];
}

FrequencyPlan::FrequencyPlan(const SweepRange& range)
    : decades_(range.endExponent - range.startExponent), stepFraction_(range.stepFraction) {
    powerOfTen(range.startExponent);
    powerOfTen(range.endExponent);
    if (decades_ < 1) {
        throw std::invalid_argument("the sweep's end exponent must be above its start");
    }
    for (int k = 0; k < decades_; ++k) {
        // The largest multiplier of a decade has the coarsest rounding: if a
        // step moves it, it moves every multiplier of the decade.
        const double step = powerOfTen(k) * stepFraction_;
        const double end = powerOfTen(k + 1);
        if (!(step > 0) || !(end + step > end)) {
            throw std::invalid_argument("the sweep's step is not positive or too small");
        }
    }
    startDecade(0);
}

void FrequencyPlan::startDecade(int k) {
    decade_ = k;
    if (k < decades_) {
        multiplier_ = powerOfTen(k);
        step_ = powerOfTen(k) * stepFraction_;
        decadeEnd_ = powerOfTen(k + 1);
    }
}

std::int64_t FrequencyPlan::skip(std::int64_t points) {
    std::int64_t moved = 0;
    while (moved < points && !done()) {
        const int decade = decade_;
        const double previous = multiplier_;
        advance();
        ++moved;
        if (moved < points && decade_ == decade) {
            moved += jumpInsideBinade(previous, points - moved);
        }
    }
    return moved;
}

// Inside one binade [2^(e-1), 2^e) every multiplier is a whole number of its
// unit u = 2^(e-53), and the step is S + r units with 0 <= r < 1. Rounding to
// nearest adds S or S + 1 units: the same one every time when r is not one
// half; when it is, the tie goes to the even neighbour, so once a multiplier
// has been rounded inside the binade it is even, and every later step adds the
// same whole number of units again. So once two consecutive multipliers lie in
// the binade, the next ones follow by multiplication until the binade or the
// decade ends; the real additions take over there.
std::int64_t FrequencyPlan::jumpInsideBinade(double previous, std::int64_t points) {
    int exponent = 0;
    std::frexp(previous, &exponent); // previous lies in [2^(exponent-1), 2^exponent)
    const double top = std::ldexp(1.0, exponent);
    const double next = multiplier_ + step_;
    if (!(multiplier_ < top) || !(next < top) || !(next <= decadeEnd_)) {
        return 0;
    }
    const double unit = std::ldexp(1.0, exponent - 53);
    const auto units = [unit](double value) { return static_cast<std::int64_t>(value / unit); };
    const std::int64_t current = units(multiplier_);
    const std::int64_t increment = units(next) - current;
    // decadeEnd_ is a multiple of the unit when it lies inside the binade.
    const std::int64_t last = decadeEnd_ < top ? units(decadeEnd_) : units(top) - 1;
    const std::int64_t steps = std::min(points, (last - current) / increment);
    multiplier_ = static_cast<double>(current + steps * increment) * unit;
    return steps;
}

} // namespace bypass
