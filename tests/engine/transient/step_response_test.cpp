// The step response against a closed form worked here, and its refusals.
#include "engine/transient/step_response.h"

#include "tests/engine/transient/transient_nets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace bypass {
namespace {

// One capacitor (C, L, R) beside a VRM (Rv, Lv), nothing else:
//   Z(s) = (Rv + s Lv)(L C s^2 + R C s + 1) / ((Lv + L) C s^2 + (Rv + R) C s + 1)
// Dividing the cubic by the quadratic, Z = q1 s + q0 + (r1 s + r0) / B(s)
// with B = b2 (s - p1)(s - p2), and the unit ramp t u(t) gives
//   f(t) = q1 + q0 t + sum k_i (e^(p_i t) - 1 - p_i t) / p_i^2,
//   k_i = (r1 p_i + r0) / (b2 (p_i - p_j)).
// A load rising to I in tr: v(t) = I / tr (f(t) - f(t - tr) u(t - tr)),
// with the jump q1 I / tr at 0 and its return at tr.
struct OneCapacitorForm {
    long double q1, q0;
    std::complex<long double> p[2], k[2];

    OneCapacitorForm(long double rv, long double lv, long double c, long double l, long double r) {
        const long double a3 = lv * l * c, a2 = lv * r * c + rv * l * c, a1 = lv + rv * r * c,
                          a0 = rv;
        const long double b2 = (lv + l) * c, b1 = (rv + r) * c, b0 = 1;
        q1 = a3 / b2;
        q0 = (a2 - q1 * b1) / b2;
        const long double r1 = a1 - q1 * b0 - q0 * b1;
        const long double r0 = a0 - q0 * b0;
        const std::complex<long double> root =
            std::sqrt(std::complex<long double>(b1 * b1 - 4 * b2 * b0, 0));
        p[0] = (-b1 + root) / (2 * b2);
        p[1] = (-b1 - root) / (2 * b2);
        k[0] = (r1 * p[0] + r0) / (b2 * (p[0] - p[1]));
        k[1] = (r1 * p[1] + r0) / (b2 * (p[1] - p[0]));
    }

    // The smooth part of f (without the step q1 u(t)).
    long double rampSmooth(long double t) const {
        if (t <= 0) {
            return 0;
        }
        std::complex<long double> sum = 0;
        for (int i = 0; i < 2; ++i) {
            const std::complex<long double> x = p[i] * t;
            std::complex<long double> e;
            if (std::abs(x) < 0.5L) {
                // e^x - 1 - x by its series
                std::complex<long double> term = x * x / 2.0L;
                e = 0;
                for (int n = 3; n < 30; ++n) {
                    e += term;
                    term *= x / static_cast<long double>(n);
                }
            } else {
                e = std::exp(x) - 1.0L - x;
            }
            sum += k[i] * e / (p[i] * p[i]);
        }
        return q0 * t + sum.real();
    }

    long double droop(long double amps, long double rise, long double t, bool beforeJumps) const {
        long double f = rampSmooth(t) - rampSmooth(t - rise);
        const bool loaded = beforeJumps ? t > 0 : t >= 0;
        const bool risen = beforeJumps ? t > rise : t >= rise;
        if (loaded && !risen) {
            f += q1;
        }
        return amps / rise * f;
    }
};

TEST(StepResponse, OneCapacitorMatchesItsClosedForm) {
    const double rv = 2e-3, lv = 20e-9, c = 10e-6, l = 1e-9, r = 5e-3;
    const double amps = 3, rise = 1e-9;
    TestNet net;
    net.vrmResistance = rv;
    net.vrmInductance = lv;
    net.parts = {{c, l, r, 1}};
    const StepResponseResult result = stepResponse(testCircuit(net), {amps, rise, {}});
    ASSERT_TRUE(result.response) << result.error;
    const StepResponse& response = *result.response;
    const OneCapacitorForm form(rv, lv, c, l, r);
    double peak = 0;
    for (const TimePoint& point : response.droop) {
        peak = std::max(peak, std::abs(point.value));
    }
    // At 0 and tr the two rows of a jump are its two sides, in time order.
    for (size_t i = 0; i < response.droop.size(); ++i) {
        const TimePoint& point = response.droop[i];
        const bool firstOfTwo =
            i + 1 < response.droop.size() && response.droop[i + 1].timeSeconds == point.timeSeconds;
        const double exact =
            static_cast<double>(form.droop(amps, rise, point.timeSeconds, firstOfTwo));
        // Relative to the value, with a floor where the droop passes 0.
        EXPECT_LE(std::abs(point.value - exact), 1e-9 * std::max(std::abs(exact), 1e-6 * peak))
            << "at " << point.timeSeconds << " s";
    }
    EXPECT_DOUBLE_EQ(response.finalDroopVolts, amps * rv);
    const double last = response.droop.back().value;
    EXPECT_LE(std::abs(last - amps * rv), 1e-3 * amps * rv * 1.000001);
    EXPECT_GE(response.worstCaseDroopVolts, response.peakDroopVolts);
}

struct RefusalCase {
    const char* name;
    bool hasVrm;
    double amps, rise;
    std::optional<double> span;
    bool spreadingInductance;
    const char* message;
};

class StepRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(StepRefusalTest, Refuses) {
    const RefusalCase& c = GetParam();
    TestNet net;
    net.hasVrm = c.hasVrm;
    net.planeCapacitance = 10e-9;
    net.parts = {{1e-6, 1e-9, 5e-3, 1}};
    if (c.spreadingInductance) {
        net.spreading = SpreadingModel{10e-12, 0};
    }
    const StepResponseResult result = stepResponse(testCircuit(net), {c.amps, c.rise, c.span});
    EXPECT_FALSE(result.response);
    EXPECT_EQ(result.error, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, StepRefusalTest,
    ::testing::Values(
        RefusalCase{"no_vrm", false, 1, 1e-9, {}, false, noVrmRefusal},
        RefusalCase{"zero_current",
                    true,
                    0,
                    1e-9,
                    {},
                    false,
                    "the step current must be a finite number above 0 A"},
        RefusalCase{"infinite_current",
                    true,
                    INFINITY,
                    1e-9,
                    {},
                    false,
                    "the step current must be a finite number above 0 A"},
        RefusalCase{"negative_rise",
                    true,
                    1,
                    -1e-9,
                    {},
                    false,
                    "the rise time must be a finite number, 0 s or more"},
        RefusalCase{"zero_span", true, 1, 1e-9, 0.0, false,
                    "the time span must be a finite number above 0 s"},
        RefusalCase{"ideal_step_with_inductance",
                    true,
                    1,
                    0,
                    {},
                    true,
                    "an ideal step (rise time 0) needs an impedance that stays bounded at high "
                    "frequency (a plane and no spreading inductance): give a rise time"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepResponse, IdealStepWithAPlaneStartsAtTheSpreadingResistance) {
    TestNet net;
    net.planeCapacitance = 10e-9;
    net.spreading = SpreadingModel{0, 2e-3};
    net.parts = {{1e-6, 1e-9, 5e-3, 1}};
    const StepResponseResult result = stepResponse(testCircuit(net), {2, 0, {}});
    ASSERT_TRUE(result.response) << result.error;
    const auto& droop = result.response->droop;
    ASSERT_GE(droop.size(), 2u);
    EXPECT_EQ(droop[0].timeSeconds, 0);
    EXPECT_EQ(droop[0].value, 0);
    EXPECT_EQ(droop[1].timeSeconds, 0);
    EXPECT_NEAR(droop[1].value, 2 * 2e-3, 1e-15);
}

} // namespace
} // namespace bypass
