#include "engine/transient/response_samples.h"

#include <cmath>

namespace bypass {

namespace {

ResponseSample sampleAt(const RampStep& step, double t, bool rise) {
    const bool fromLeft = rise && t == step.riseSeconds && t > 0;
    const RampStepValue at = rampStepAt(step, t, fromLeft);
    return {t, at.value, at.slope};
}

bool signsDiffer(double x, double y) {
    return (x > 0 && y < 0) || (x < 0 && y > 0);
}

// The zero of the slope between two samples of opposite slope: regula falsi
// with the Illinois step, which keeps the bracket and converges fast.
ResponseSample slopeZero(const RampStep& step, ResponseSample low, ResponseSample high, bool rise) {
    double a = low.t, fa = low.slope;
    double b = high.t, fb = high.slope;
    int kept = 0;
    ResponseSample best = std::abs(fa) < std::abs(fb) ? low : high;
    for (int i = 0; i < 200; ++i) {
        double c = (a * fb - b * fa) / (fb - fa);
        if (!(c > a && c < b)) {
            c = a + (b - a) / 2;
        }
        if (!(c > a && c < b)) {
            break; // the bracket is down to neighbouring doubles
        }
        const ResponseSample at = sampleAt(step, c, rise);
        if (std::abs(at.slope) <= std::abs(best.slope)) {
            best = at;
        }
        if (at.slope == 0) {
            break;
        }
        if (signsDiffer(at.slope, fb)) {
            a = c;
            fa = at.slope;
            if (kept == 1) {
                fb /= 2;
            }
            kept = 1;
        } else {
            b = c;
            fb = at.slope;
            if (kept == -1) {
                fa /= 2;
            }
            kept = -1;
        }
        if (b - a <= 4e-16 * b) {
            break;
        }
    }
    return best;
}

} // namespace

std::vector<ResponseSample> sampleResponse(const RampStep& step, const std::vector<double>& times,
                                           bool rise) {
    std::vector<ResponseSample> samples;
    samples.reserve(times.size());
    for (double t : times) {
        samples.push_back(sampleAt(step, t, rise));
    }
    return samples;
}

std::vector<ResponseSample> withExtremes(const RampStep& step,
                                         const std::vector<ResponseSample>& samples, bool rise) {
    std::vector<ResponseSample> refined;
    refined.reserve(samples.size() + samples.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        if (i > 0 && signsDiffer(samples[i - 1].slope, samples[i].slope)) {
            const ResponseSample zero = slopeZero(step, samples[i - 1], samples[i], rise);
            if (zero.t > samples[i - 1].t && zero.t < samples[i].t) {
                refined.push_back(zero);
            }
        }
        refined.push_back(samples[i]);
    }
    return refined;
}

std::vector<TimePoint> drawnDroop(const RampStep& step, const std::vector<ResponseSample>& rise,
                                  const std::vector<ResponseSample>& settle, double span,
                                  double amps) {
    std::vector<TimePoint> points;
    points.push_back({0, 0}); // before the load
    auto add = [&](const ResponseSample& sample) {
        if (sample.t <= span) {
            points.push_back({sample.t, amps * sample.value});
        }
    };
    for (const ResponseSample& sample : rise) {
        add(sample);
    }
    for (const ResponseSample& sample : settle) {
        add(sample);
    }
    if (points.back().timeSeconds < span) {
        points.push_back({span, amps * rampStepAt(step, span, false).value});
    }
    // A point equal to the one before it (no jump there) is dropped.
    std::vector<TimePoint> drawn;
    drawn.reserve(points.size());
    for (const TimePoint& point : points) {
        if (!drawn.empty() && drawn.back().timeSeconds == point.timeSeconds &&
            drawn.back().value == point.value) {
            continue;
        }
        drawn.push_back(point);
    }
    return drawn;
}

} // namespace bypass
