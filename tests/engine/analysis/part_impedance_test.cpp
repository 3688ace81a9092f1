/*
 * Tests the conversion of one-port and two-port network data into the impedance of the measured
 * part. The main test goes there and back: fixtureNetwork turns the known impedance of a series
 * R-L-C into network parameters, and partImpedance must recover it at each frequency. The other
 * tests use handwritten matrices for an open circuit, which gives an error at an ordinary
 * frequency but is skipped at 0 Hz.
 */
#include "engine/analysis/part_impedance.h"

#include "tests/engine/series_rlc.h"

#include <gtest/gtest.h>

namespace bypass {
namespace {

using Complex = std::complex<double>;
using Matrix = std::vector<Complex>; // N11 N21 N12 N22 for two ports

// One way of measuring the part; name becomes the last part of the test's name, so it may hold
// only letters and digits.
struct ConversionCase {
    const char* name;
    int ports;
    TouchstoneParameter parameter;
    TwoPortConnection connection;
};

class PartImpedanceTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(PartImpedanceTest, GivesTheAnalyticImpedance) {
    const ConversionCase& c = GetParam();
    const SeriesRlc part{100e-9, 0.4e-9, 0.015};
    // Several reference resistances are tried because a conversion that took 50 ohm for granted
    // would pass with the first one alone.
    for (double r : {50.0, 25.0, 1.0}) {
        TouchstoneData data;
        data.ports = c.ports;
        data.options = {FrequencyUnit::Hz, c.parameter, TouchstoneFormat::RealImaginary, r};
        data.frequencies = logFrequencies(1e5, 1e10, 10);
        for (double f : data.frequencies) {
            Matrix values =
                fixtureNetwork(seriesRlcImpedance(part, f), r, c.ports, c.parameter, c.connection);
            // Values are stored point after point, one per frequency for a one-port and four for a
            // two-port, in the order given at Matrix.
            data.values.insert(data.values.end(), values.begin(), values.end());
        }
        PartImpedance impedance = partImpedance(data, c.connection);
        ASSERT_EQ(impedance.error, "");
        // The lists must match before the loop below, which uses one index for both.
        ASSERT_EQ(impedance.frequencies, data.frequencies);
        for (size_t i = 0; i < data.pointCount(); ++i) {
            const Complex expected = seriesRlcImpedance(part, data.frequencies[i]);
            // The tolerance is relative because |Z| spans about three decades: some 16 ohm at 100
            // kHz, 15 milliohm at the resonance near 25 MHz and 25 ohm at 10 GHz.
            EXPECT_LE(std::abs(impedance.impedances[i] - expected), 1e-9 * std::abs(expected))
                << "R " << r << " at " << data.frequencies[i] << " Hz: " << impedance.impedances[i]
                << " for " << expected;
        }
    }
}

// Two combinations are absent because their matrices do not exist for an ideal fixture. A part in
// series between the ports has no Z matrix, and a part from the line to ground has no Y matrix,
// since its Z matrix has four equal entries and is singular.
INSTANTIATE_TEST_SUITE_P(
    Table, PartImpedanceTest,
    testing::Values(
        ConversionCase{"OnePortZ", 1, TouchstoneParameter::Z, TwoPortConnection::ShuntThrough},
        ConversionCase{"OnePortY", 1, TouchstoneParameter::Y, TwoPortConnection::ShuntThrough},
        ConversionCase{"OnePortS", 1, TouchstoneParameter::S, TwoPortConnection::ShuntThrough},
        ConversionCase{"ShuntThroughS", 2, TouchstoneParameter::S, TwoPortConnection::ShuntThrough},
        ConversionCase{"SeriesThroughS", 2, TouchstoneParameter::S,
                       TwoPortConnection::SeriesThrough},
        ConversionCase{"ShuntThroughZ", 2, TouchstoneParameter::Z, TwoPortConnection::ShuntThrough},
        ConversionCase{"SeriesThroughY", 2, TouchstoneParameter::Y,
                       TwoPortConnection::SeriesThrough}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

TEST(PartImpedance, RefusesPointsWhereThePartIsAnOpenCircuit) {
    struct Case {
        int ports;
        TouchstoneParameter parameter;
        TwoPortConnection connection;
        Matrix values;
        const char* reason;
    };
    // An infinite Z shows up differently in each connection: shunt-through S21 = 2Z / (2Z + R)
    // goes to 1, while series-through S21 = 2R / (2R + Z) goes to 0. The last case fails earlier,
    // in the step from Z to S21: (-1 + 1)(0 + 1) = 0 and z12 z21 = 0 * 1 = 0.
    const Case cases[] = {
        {1, TouchstoneParameter::S, TwoPortConnection::ShuntThrough, {1.0}, "S11 is 1"},
        {1, TouchstoneParameter::Y, TwoPortConnection::ShuntThrough, {0.0}, "admittance is 0"},
        {2,
         TouchstoneParameter::S,
         TwoPortConnection::ShuntThrough,
         {0.0, 1.0, 1.0, 0.0},
         "S21 is 1"},
        {2,
         TouchstoneParameter::S,
         TwoPortConnection::SeriesThrough,
         {1.0, 0.0, 0.0, 1.0},
         "S21 is 0"},
        // z + 1 singular: (z11 + 1)(z22 + 1) = z12 z21.
        {2,
         TouchstoneParameter::Z,
         TwoPortConnection::ShuntThrough,
         {-1.0, 1.0, 0.0, 0.0},
         "give no S21"},
    };
    for (const Case& c : cases) {
        TouchstoneData data;
        data.ports = c.ports;
        data.options.parameter = c.parameter;
        data.frequencies = {1e6, 2e6};
        data.values.assign(c.values.size(), 0.5); // the first point is fine
        data.values.insert(data.values.end(), c.values.begin(), c.values.end());
        PartImpedance impedance = partImpedance(data, c.connection);
        // The message must name the second point, 2 MHz, and not the good one before it.
        EXPECT_NE(impedance.error.find("at 2000000 Hz"), std::string::npos) << impedance.error;
        EXPECT_NE(impedance.error.find(c.reason), std::string::npos) << impedance.error;
        // One refused point discards the whole result, so the good first point is not returned
        // either.
        EXPECT_TRUE(impedance.impedances.empty());
    }
}

// At 0 Hz a capacitor is an open circuit (S11 = 1, S21 = 1 shunt-through):
// the point is left out, not the whole file.
TEST(PartImpedance, LeavesOutPointsAtZeroHertz) {
    const SeriesRlc part{100e-9, 0.4e-9, 0.015};
    for (int ports : {1, 2}) {
        TouchstoneData data;
        data.ports = ports;
        data.options = {FrequencyUnit::Hz, TouchstoneParameter::S, TouchstoneFormat::RealImaginary,
                        50};
        data.frequencies = {0, 1e6, 1e7};
        // The previous test has these same values refused at 2 MHz; here only the frequency of 0
        // makes them acceptable.
        const Matrix open = ports == 1 ? Matrix{1.0} : Matrix{0.0, 1.0, 1.0, 0.0};
        data.values = open;
        // The matrix at 0 Hz is written by hand above, because the capacitor's 1 / (omega C) has
        // no finite value there.
        for (double f : {1e6, 1e7}) {
            Matrix values = fixtureNetwork(seriesRlcImpedance(part, f), 50, ports,
                                           TouchstoneParameter::S, TwoPortConnection::ShuntThrough);
            data.values.insert(data.values.end(), values.begin(), values.end());
        }
        PartImpedance impedance = partImpedance(data, TwoPortConnection::ShuntThrough);
        EXPECT_EQ(impedance.error, "") << ports;
        // The frequency list is shortened too, so that it starts at the first point that was kept.
        EXPECT_EQ(impedance.frequencies, (std::vector<double>{1e6, 1e7})) << ports;
    }
}

} // namespace
} // namespace bypass
