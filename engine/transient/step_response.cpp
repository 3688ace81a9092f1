#include "engine/transient/step_response.h"

#include "engine/transient/load_poles.h"
#include "engine/transient/ramp_step.h"
#include "engine/transient/response_samples.h"
#include "engine/transient/time_grid.h"
#include "engine/transient/worst_load.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace bypass {

namespace {

// The first time from t_r on at which a falling bound is at most `limit`.
double timeBoundFalls(const RampStep& step, const std::function<double(double)>& bound,
                      double limit) {
    const double rise = step.riseSeconds;
    if (bound(rise) <= limit) {
        return rise;
    }
    double slowest = std::numeric_limits<double>::infinity();
    for (const auto& p : step.poles) {
        slowest = std::min(slowest, -p.real());
    }
    double low = rise;
    double high = rise + 1 / slowest;
    while (bound(high) > limit) {
        low = high;
        high = rise + 2 * (high - rise);
    }
    for (int i = 0; i < 200 && high - low > 1e-9 * high; ++i) {
        const double middle = low + (high - low) / 2;
        (bound(middle) > limit ? low : high) = middle;
    }
    return high;
}

// The last time the droop leaves the band |g - g_final| <= limit, between
// the last sample outside and the next one: where it stays inside from then on.
double settleTime(const RampStep& step, const std::vector<ResponseSample>& samples, double limit) {
    size_t last = samples.size();
    for (size_t i = samples.size(); i-- > 0;) {
        if (std::abs(samples[i].value - step.finalOhms) > limit) {
            last = i;
            break;
        }
    }
    if (last == samples.size()) {
        return samples.front().t;
    }
    if (last + 1 == samples.size()) {
        return samples.back().t;
    }
    double low = samples[last].t;
    double high = samples[last + 1].t;
    for (int i = 0; i < 100 && high - low > 4e-16 * high; ++i) {
        const double middle = low + (high - low) / 2;
        const double value = rampStepAt(step, middle).value;
        (std::abs(value - step.finalOhms) > limit ? low : high) = middle;
    }
    return high;
}

std::string loadRefusal(const NetCircuit& circuit, const StepLoad& load) {
    if (!circuit.vrm) {
        return noVrmRefusal;
    }
    if (!(load.amps > 0) || !std::isfinite(load.amps)) {
        return "the step current must be a finite number above 0 A";
    }
    if (!(load.riseSeconds >= 0) || !std::isfinite(load.riseSeconds)) {
        return "the rise time must be a finite number, 0 s or more";
    }
    if (load.spanSeconds && (!(*load.spanSeconds > 0) || !std::isfinite(*load.spanSeconds))) {
        return "the time span must be a finite number above 0 s";
    }
    return {};
}

} // namespace

StepResponseResult stepResponse(const NetCircuit& circuit, const StepLoad& load) {
    StepResponseResult result;
    result.error = loadRefusal(circuit, load);
    if (!result.error.empty()) {
        return result;
    }
    const LoadPolesResult expansion = loadPoles(circuit);
    if (!expansion.poles) {
        result.error = expansion.error;
        return result;
    }
    const double rise = load.riseSeconds;
    const RampStep step = rampStep(*expansion.poles, rise);
    if (rise == 0 && step.inductanceHenries != 0) {
        result.error = "an ideal step (rise time 0) needs an impedance that stays bounded at high "
                       "frequency (a plane and no spreading inductance): give a rise time";
        return result;
    }
    if (!settles(step)) {
        result.error = "the step response does not settle: the net has a resonance without loss";
        return result;
    }

    double scale = std::abs(step.finalOhms);
    for (const auto& c : step.settleCoefficients) {
        scale = std::max(scale, std::abs(c));
    }
    const double bandOhms = step.finalOhms != 0 ? 1e-3 * std::abs(step.finalOhms) : 1e-6 * scale;
    const double envelopeEnd = timeBoundFalls(
        step, [&](double t) { return settleEnvelope(step, t); }, bandOhms);
    const double tailEnd = timeBoundFalls(
        step, [&](double t) { return slopeTailBound(step, t); }, 1e-9 * scale);
    const double drawnSpan = load.spanSeconds.value_or(std::max(envelopeEnd, rise));
    const double horizon = std::max({drawnSpan, envelopeEnd, tailEnd, rise});

    std::vector<ResponseSample> riseSamples =
        withExtremes(step, sampleResponse(step, riseSampleTimes(step), true), true);
    std::vector<ResponseSample> settleSamples = withExtremes(
        step, sampleResponse(step, settleSampleTimes(step, drawnSpan, horizon), false), false);

    StepResponse response;
    response.load = load;
    response.finalDroopVolts = load.amps * expansion.poles->dcOhms;
    response.planeLossIgnored = circuit.plane && circuit.plane->lossTangent != 0;
    if (load.spanSeconds) {
        response.spanSeconds = *load.spanSeconds;
    } else {
        double limit = 1e-3 * std::abs(step.finalOhms);
        if (step.finalOhms == 0) {
            double peak = 0;
            for (const auto& s : riseSamples) {
                peak = std::max(peak, s.value);
            }
            for (const auto& s : settleSamples) {
                peak = std::max(peak, s.value);
            }
            limit = 1e-3 * peak;
        }
        response.spanSeconds = std::max(settleTime(step, settleSamples, limit), rise);
        if (!(response.spanSeconds > 0)) {
            response.spanSeconds = envelopeEnd > 0 ? envelopeEnd : settleSamples.back().t;
        }
    }
    // The peak is the supremum: over the span asked for, or over all time
    // (the final value among the candidates, for a droop that rises to it).
    bool finalIsPeak = false;
    if (!load.spanSeconds) {
        double latest = 0, highest = -std::numeric_limits<double>::infinity();
        for (const auto* samples : {&riseSamples, &settleSamples}) {
            for (const ResponseSample& sample : *samples) {
                if (sample.value > highest) {
                    highest = sample.value;
                    latest = sample.t;
                }
            }
        }
        response.spanSeconds = std::max(response.spanSeconds, latest);
        finalIsPeak = step.finalOhms > highest;
    }
    response.droop = drawnDroop(step, riseSamples, settleSamples, response.spanSeconds, load.amps);
    response.peakDroopVolts = -std::numeric_limits<double>::infinity();
    for (const TimePoint& point : response.droop) {
        if (point.value > response.peakDroopVolts) {
            response.peakDroopVolts = point.value;
            response.peakTimeSeconds = point.timeSeconds;
        }
    }
    if (finalIsPeak) {
        response.peakDroopVolts = load.amps * step.finalOhms;
        response.peakTimeSeconds = response.spanSeconds;
    }
    const WorstLoad worst = worstLoad(step, riseSamples, settleSamples, horizon, load.amps);
    response.worstCaseDroopVolts = worst.droopVolts;
    response.worstLoad = worst.load;
    response.worstTimeSeconds = horizon;
    result.response = std::move(response);
    return result;
}

} // namespace bypass
