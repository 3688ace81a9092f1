// The minimax fit against a search that shares no code with it: synthetic
// parts whose best single R-L-C is found by brute force over a grid of C, L
// and R, narrowed around the best cell again and again, with the deviation
// worked out here in complex numbers.
#include "engine/analysis/part_impedance.h"
#include "engine/analysis/rlc_fit.h"
#include "engine/files/list_line.h"
#include "engine/files/touchstone.h"

#include "tests/engine/series_rlc.h"
#include "tests/file_problem_text.h"

#include <gtest/gtest.h>

#include <functional>

namespace bypass {
namespace {

using Complex = std::complex<double>;

struct Part {
    std::vector<double> frequencies;
    std::vector<Complex> impedances;
};

Part partOf(const std::function<Complex(double)>& impedance, std::vector<double> frequencies) {
    Part part{std::move(frequencies), {}};
    for (double f : part.frequencies) {
        part.impedances.push_back(impedance(f));
    }
    return part;
}

// Largest |20 log10(|Z model| / |Z data|)| of one R-L-C, in complex numbers.
double largestDeviationDb(const Part& part, double c, double l, double r) {
    double largest = 0;
    for (size_t i = 0; i < part.frequencies.size(); ++i) {
        const double omega = 2 * std::numbers::pi * part.frequencies[i];
        const Complex model = Complex(r, 0) + Complex(0, omega * l) + 1.0 / Complex(0, omega * c);
        largest = std::max(
            largest, std::abs(20 * std::log10(std::abs(model) / std::abs(part.impedances[i]))));
    }
    return largest;
}

// A grid of 25 steps a side over C, L and R in ratio `spread` around the
// guess, then eleven steps a side over the neighbours of the best point, its
// spacing halved each time.
double bruteForceOptimumDb(const Part& part, const SeriesRlc& guess, double spread) {
    double logC = std::log(guess.capacitance), logL = std::log(guess.inductance),
           logR = std::log(guess.resistance);
    double half = std::log(spread);
    int steps = 25;
    double best = INFINITY;
    for (int level = 0; level < 30; ++level) {
        const double spacing = 2 * half / (steps - 1);
        double bestC = logC, bestL = logL, bestR = logR;
        for (int i = 0; i < steps; ++i) {
            for (int j = 0; j < steps; ++j) {
                for (int k = 0; k < steps; ++k) {
                    const double tc = logC - half + i * spacing, tl = logL - half + j * spacing,
                                 tr = logR - half + k * spacing;
                    const double deviation =
                        largestDeviationDb(part, std::exp(tc), std::exp(tl), std::exp(tr));
                    if (deviation < best) {
                        best = deviation;
                        bestC = tc;
                        bestL = tl;
                        bestR = tr;
                    }
                }
            }
        }
        logC = bestC;
        logL = bestL;
        logR = bestR;
        half = spacing;
        steps = 11;
    }
    return best;
}

Complex seriesRlc(double c, double l, double r, double f) {
    const double omega = 2 * std::numbers::pi * f;
    return {r, omega * l - 1 / (omega * c)};
}

// A parallel tank in series: a second resonance at `resonance`, peaking at r.
Complex tank(double r, double l, double resonance, double f) {
    const double omega = 2 * std::numbers::pi * f;
    const double c = 1 / (std::pow(2 * std::numbers::pi * resonance, 2) * l);
    const Complex admittance = 1.0 / r + 1.0 / Complex(0, omega * l) + Complex(0, omega * c);
    return 1.0 / admittance;
}

struct KnownPart {
    const char* name;
    std::function<Complex(double)> impedance;
    SeriesRlc guess; // where the search starts
    double lowestHz = 1e5;
};

class MinimaxFitTest : public testing::TestWithParam<KnownPart> {};

TEST_P(MinimaxFitTest, ReachesTheBestSingleRlcAndWarnsOnlyWhenItIsAboveThreeDecibels) {
    const KnownPart& known = GetParam();
    const Part part = partOf(known.impedance, logFrequencies(known.lowestHz, 1e10, 12));
    const double optimum = bruteForceOptimumDb(part, known.guess, 4);
    ASSERT_GT(std::fabs(optimum - poorFitDeviationDb), 0.1)
        << "a part on the edge of the warning says nothing about it: " << optimum;

    const RlcFit fit = fitSeriesRlc(part.frequencies, part.impedances);
    ASSERT_EQ(fit.error, "");
    EXPECT_NEAR(fit.leastDeviationDb, optimum, 0.05);
    EXPECT_LE(fit.largestDeviationDb, fit.leastDeviationDb + tieMarginDb + 1e-9);
    // What the fit states is the deviation of the R-L-C it gives.
    EXPECT_NEAR(largestDeviationDb(part, fit.capacitance, fit.inductance, fit.resistance),
                fit.largestDeviationDb, 1e-6);
    EXPECT_EQ(fit.poorFit, optimum > poorFitDeviationDb) << optimum;
    EXPECT_EQ(fit.warning.empty(), !fit.poorFit);

    // The same bits every time.
    const RlcFit again = fitSeriesRlc(part.frequencies, part.impedances);
    EXPECT_EQ(again.capacitance, fit.capacitance);
    EXPECT_EQ(again.inductance, fit.inductance);
    EXPECT_EQ(again.resistance, fit.resistance);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MinimaxFitTest,
    testing::Values(
        KnownPart{"IdealRlc",
                  [](double f) { return seriesRlc(100e-9, 0.4e-9, 0.015, f); },
                  {100e-9, 0.4e-9, 0.015}},
        KnownPart{"MildSecondResonance",
                  [](double f) {
                      return seriesRlc(100e-9, 0.4e-9, 0.015, f) + tank(1.5, 0.05e-9, 2e9, f);
                  },
                  {100e-9, 0.4e-9, 0.015}},
        KnownPart{
            "SecondResonanceJustBelowTheWarning",
            [](double f) { return seriesRlc(100e-9, 0.4e-9, 0.015, f) + tank(3, 0.1e-9, 2e9, f); },
            {100e-9, 0.4e-9, 0.015}},
        KnownPart{
            "SecondResonanceJustAboveTheWarning",
            [](double f) { return seriesRlc(100e-9, 0.4e-9, 0.015, f) + tank(6, 0.1e-9, 2e9, f); },
            {100e-9, 0.4e-9, 0.015}},
        KnownPart{
            "StrongSecondResonance",
            [](double f) { return seriesRlc(10e-9, 0.3e-9, 0.05, f) + tank(20, 0.2e-9, 1.5e9, f); },
            {10e-9, 0.3e-9, 0.05}},
        KnownPart{
            "EsrRisingWithFrequency",
            [](double f) { return seriesRlc(1e-6, 0.6e-9, 0.005 * std::sqrt(1 + f / 1e6), f); },
            {1e-6, 0.6e-9, 0.02}},
        KnownPart{"EsrFallingLikeATantalum",
                  [](double f) { return seriesRlc(47e-6, 1.5e-9, 0.03 + 2 / std::sqrt(f), f); },
                  {47e-6, 1.5e-9, 0.05},
                  1e3}),
    [](const testing::TestParamInfo<KnownPart>& info) { return std::string(info.param.name); });

// A part measured as a one-port (S11) and shunt-through (S21) in a 50 ohm
// fixture: the same list line to four significant digits, although the two
// files differ in their last digits and the optimum is flat.
TEST(MinimaxFit, OnePortAndShuntThroughFilesOfOnePartGiveOneListLine) {
    auto tantalum = [](double f) {
        const double c = 100e-6 * (1 - 0.02 * std::log10(f / 1e5));
        return seriesRlc(c, 2.2e-9, 0.04 + 3 / std::sqrt(f), f);
    };
    std::vector<double> numbers[2];
    for (int ports : {1, 2}) {
        TouchstoneData data;
        data.ports = ports;
        data.options = {FrequencyUnit::Hz, TouchstoneParameter::S, TouchstoneFormat::MagnitudeAngle,
                        50};
        data.frequencies = logFrequencies(1e4, 3e9, 40);
        for (double f : data.frequencies) {
            const auto values = fixtureNetwork(tantalum(f), 50, ports, TouchstoneParameter::S,
                                               TwoPortConnection::ShuntThrough);
            data.values.insert(data.values.end(), values.begin(), values.end());
        }
        const TouchstoneText written = touchstoneText(data, {});
        ASSERT_EQ(written.error, "");
        const TouchstoneRead read = readTouchstoneText(written.text, ports, "part");
        ASSERT_EQ(messageOf(read.problem), "");
        const PartImpedance impedance = partImpedance(read.data, TwoPortConnection::ShuntThrough);
        ASSERT_EQ(impedance.error, "");
        const RlcFit fit = fitSeriesRlc(impedance.frequencies, impedance.impedances);
        ASSERT_EQ(fit.error, "");
        numbers[ports - 1] = {fit.capacitance, fit.inductance, fit.resistance};
    }
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(numbers[0][k], numbers[1][k], 5e-5 * numbers[0][k]) << k;
    }
}

} // namespace
} // namespace bypass
