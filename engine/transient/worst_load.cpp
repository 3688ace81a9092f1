#include "engine/transient/worst_load.h"

#include <algorithm>

namespace bypass {

namespace {

struct Interval {
    double from = 0;
    double to = 0;
    double rise = 0; // of g from `from` to `to`
};

// Where g rises between consecutive samples (neighbours joined), and by how
// much in all.
double risingIntervals(const std::vector<ResponseSample>& samples,
                       std::vector<Interval>& intervals) {
    double sum = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        const double change = samples[i].value - samples[i - 1].value;
        if (change > 0) {
            sum += change;
            if (!intervals.empty() && intervals.back().to == samples[i - 1].t) {
                intervals.back().to = samples[i].t;
                intervals.back().rise += change;
            } else {
                intervals.push_back({samples[i - 1].t, samples[i].t, change});
            }
        }
    }
    return sum;
}

// The rises the load switches on for: slivers that add less than `least`
// are left out, and gaps that would take less than `least` away are bridged,
// so that the load has no edges closer than the rounding of the response.
std::vector<Interval> switchedRises(const std::vector<Interval>& rising, const RampStep& step,
                                    double least) {
    std::vector<Interval> kept;
    for (const Interval& interval : rising) {
        if (interval.rise < least) {
            continue;
        }
        if (!kept.empty()) {
            const double fall = rampStepAt(step, interval.from).value -
                                rampStepAt(step, kept.back().to, true).value;
            if (fall > -least && kept.back().to > step.riseSeconds) {
                kept.back().to = interval.to;
                kept.back().rise += interval.rise + fall;
                continue;
            }
        }
        kept.push_back(interval);
    }
    return kept;
}

// The load's switch waveform m(u) (1 inside the intervals) seen through edges
// of t_r: amps / t_r x the time m is on between u - t_r and u.
// `before[i]` is the on time of the intervals before interval i.
double onTimeUpTo(const std::vector<Interval>& on, const std::vector<double>& before, double u) {
    const auto after = std::upper_bound(
        on.begin(), on.end(), u, [](double time, const Interval& x) { return time <= x.from; });
    if (after == on.begin()) {
        return 0;
    }
    const auto i = static_cast<size_t>(after - on.begin()) - 1;
    return before[i] + std::min(on[i].to, u) - on[i].from;
}

} // namespace

WorstLoad worstLoad(const RampStep& step, const std::vector<ResponseSample>& rise,
                    const std::vector<ResponseSample>& settle, double horizon, double amps) {
    WorstLoad worst;
    std::vector<Interval> rising; // in the response's own time
    const std::vector<ResponseSample>& first = rise.empty() ? settle : rise;
    double sum = std::max(0.0, first.front().value); // the jump at 0 from 0 before the load
    sum += risingIntervals(rise, rising);
    sum += risingIntervals(settle, rising);
    sum += slopeTailBound(step, horizon);
    worst.droopVolts = amps * sum;

    // Backwards from the horizon: the response's time tau is the load's
    // horizon - tau.
    const std::vector<Interval> switched = switchedRises(rising, step, 1e-10 * sum);
    std::vector<Interval> on;
    for (auto it = switched.rbegin(); it != switched.rend(); ++it) {
        const Interval interval{horizon - it->to, horizon - it->from, it->rise};
        if (!on.empty() && on.back().to >= interval.from) {
            on.back().to = std::max(on.back().to, interval.to);
        } else {
            on.push_back(interval);
        }
    }
    const double edge = step.riseSeconds;
    if (step.inductanceHenries != 0 && edge > 0) {
        // The inductance adds L I / t_r while the load's edge runs and takes it
        // away as it ends: the load is off for a moment t_r before the
        // observation, so that an edge is running when it is made.
        const double centre = horizon - edge, half = edge * 5e-4;
        std::vector<Interval> cut;
        for (const Interval& interval : on) {
            if (interval.to <= centre - half || interval.from >= centre + half) {
                cut.push_back(interval);
                continue;
            }
            if (interval.from < centre - half) {
                cut.push_back({interval.from, centre - half, 0});
            }
            if (interval.to > centre + half) {
                cut.push_back({centre + half, interval.to, 0});
            }
        }
        on = std::move(cut);
    }
    if (edge == 0) {
        worst.load.push_back({0, 0});
        for (const Interval& interval : on) {
            worst.load.push_back({interval.from, 0});
            worst.load.push_back({interval.from, amps});
            worst.load.push_back({interval.to, amps});
            worst.load.push_back({interval.to, 0});
        }
        if (worst.load.back().timeSeconds < horizon) {
            worst.load.push_back({horizon, worst.load.back().value});
        }
    } else {
        std::vector<double> corners{0, horizon};
        for (const Interval& interval : on) {
            for (double corner :
                 {interval.from, interval.to, interval.from + edge, interval.to + edge}) {
                if (corner >= 0 && corner <= horizon) {
                    corners.push_back(corner);
                }
            }
        }
        std::vector<double> before(on.size(), 0);
        for (size_t i = 1; i < on.size(); ++i) {
            before[i] = before[i - 1] + (on[i - 1].to - on[i - 1].from);
        }
        std::sort(corners.begin(), corners.end());
        corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
        for (double t : corners) {
            const double onTime = onTimeUpTo(on, before, t) - onTimeUpTo(on, before, t - edge);
            worst.load.push_back({t, amps * std::clamp(onTime / edge, 0.0, 1.0)});
        }
    }
    // Points on a straight line between their neighbours add nothing.
    std::vector<TimePoint> kept;
    for (const TimePoint& point : worst.load) {
        if (kept.size() >= 2) {
            const TimePoint& a = kept[kept.size() - 2];
            const TimePoint& b = kept.back();
            if (a.value == b.value && b.value == point.value && a.timeSeconds < b.timeSeconds) {
                kept.back() = point;
                continue;
            }
        }
        kept.push_back(point);
    }
    worst.load = std::move(kept);
    return worst;
}

} // namespace bypass
