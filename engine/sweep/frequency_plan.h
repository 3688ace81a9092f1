// The sweep's frequencies: decade by decade, linearly inside each decade.
#pragma once

#include <cstdint>

namespace bypass {

struct SweepRange {
    int startExponent = 6; // sweep from 10^startExponent Hz
    int endExponent = 9;   // to 10^endExponent Hz; must be greater, at most 10
    double stepFraction = 0.0001;
};

// Walks the frequency plan: in decade k the multiplier m runs from exactly 10^k
// in steps of 10^k x stepFraction while m <= 10^(k+1). The additions
// accumulate in double precision, so where a decade's last point lands follows
// the rounding; the point's frequency is 10^startExponent x m.
class FrequencyPlan {
  public:
    // Throws std::invalid_argument for exponents outside 0..10, an end not
    // above the start, or a step that is not positive or too small to move
    // the multiplier.
    explicit FrequencyPlan(const SweepRange& range);

    bool done() const { return decade_ >= decades_; }
    int decade() const { return decade_; }
    double multiplier() const { return multiplier_; }

    // On to the next point: one addition of the step.
    void advance() {
        multiplier_ += step_;
        if (!(multiplier_ <= decadeEnd_)) {
            startDecade(decade_ + 1);
        }
    }

    // As up to `points` calls of advance(), stopping early where the plan
    // ends, with exactly the same multiplier afterwards, but without making
    // every addition. Returns how many points it moved on.
    std::int64_t skip(std::int64_t points);

  private:
    void startDecade(int k);
    std::int64_t jumpInsideBinade(double previous, std::int64_t points);

    int decades_;
    double stepFraction_;
    int decade_ = 0;
    double multiplier_ = 0, step_ = 0, decadeEnd_ = 0;
};

// Exact powers of ten 10^0 .. 10^10.
double powerOfTen(int exponent);

} // namespace bypass
