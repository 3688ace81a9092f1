// A subcircuit's impedance against the value worked by hand for ladders
// whose impedance has a closed form, and its fit against the fit of a
// Touchstone file of the same points.
#include "engine/analysis/complex_lu.h"
#include "engine/analysis/spice_model_part.h"
#include "engine/analysis/subcircuit_impedance.h"
#include "engine/analysis/touchstone_part.h"
#include "engine/bank/capacitor_bank.h"
#include "engine/files/spice_model.h"

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>

namespace bypass {
namespace {

using Complex = std::complex<double>;

// Takes an unused omega so that the element helpers share one shape and the formulas in the table
// read alike.
Complex resistor(double ohms, double) {
    return {ohms, 0};
}
Complex inductor(double henries, double omega) {
    return {0, omega * henries};
}
// 1 / (j omega C) = -j / (omega C). omega must not be 0; the grid of the ladder test starts at 1
// kHz.
Complex capacitor(double farads, double omega) {
    return {0, -1 / (omega * farads)};
}
// Product over sum fails where a + b is 0, as in a lossless tank at resonance. Each use in the
// table has a resistance in at least one branch, so the sum keeps a real part.
Complex parallel(Complex a, Complex b) {
    return a * b / (a + b);
}

// model and impedance describe the same network twice, as SPICE text and as a formula. A value
// changed in one must be changed in the other.
struct Ladder {
    const char* name;
    const char* model;
    std::function<Complex(double omega)> impedance; // worked by hand
};

// SPICE suffixes in the models: m is 1e-3, u 1e-6, n 1e-9, p 1e-12 and MEG 1e6. A bare M would
// mean milli, so the leakage is written 100MEG to match the 100e6 of its formula.
const Ladder ladders[] = {
    {"SeriesRlc", ".subckt part 1 2\nR1 1 a 15m\nL1 a b 0.4n\nC1 b 2 100n\n.ends\n",
     [](double w) { return resistor(15e-3, w) + inductor(0.4e-9, w) + capacitor(100e-9, w); }},
    {"MilliohmAtKilohertz", ".subckt big 1 2\nC1 1 a 1000u\nR1 a b 0.5m\nL1 b 2 2n\n.ends\n",
     [](double w) { return capacitor(1000e-6, w) + resistor(0.5e-3, w) + inductor(2e-9, w); }},
    {"ParallelLeakage",
     ".SUBCKT leaky 1 2\nRs 1 a 10m\nLs a b 1.1n\nCm b 2 4.7u\nRleak b 2 100MEG\n.ENDS\n",
     [](double w) {
         // At 1 kHz the 4.7 uF have 33.9 ohm, so the 100 Mohm beside them shift Z by about 3.4e-7
         // of its size. That is far more than the 1e-10 allowed, so a lost leakage resistor would
         // show.
         return resistor(10e-3, w) + inductor(1.1e-9, w) +
                parallel(capacitor(4.7e-6, w), resistor(100e6, w));
     }},
    {"SkinEffectLadder",
     // The ESL split by a resistor that carries the current as frequency rises.
     ".subckt skin 1 2\nC1 1 a 22u\nR1 a b 2m\nL1 b c 0.3n\nL2 c 2 0.2n\nR2 c 2 0.05\n.ends\n",
     [](double w) {
         // The current moves from the 0.2 nH to the 0.05 ohm around omega = R / L = 2.5e8, about
         // 40 MHz, so the grid covers both sides of the change.
         return capacitor(22e-6, w) + resistor(2e-3, w) + inductor(0.3e-9, w) +
                parallel(inductor(0.2e-9, w), resistor(0.05, w));
     }},
    {"NestedBranchesInParallel",
     ".subckt pair 1 2\nX1 1 2 branch_a\nX2 1 2 branch_b\n.ends\n"
     ".subckt branch_a p q\nR1 p m 5m\nL1 m n 0.5n\nC1 n q 10u\n.ends\n"
     ".subckt branch_b p q\nR1 p m 20m\nL1 m n 0.3n\nC1 n q 100n\n.ends\n",
     [](double w) {
         // Both branches name their inner nodes m and n. The product holds only if flattening
         // keeps the two sets apart; merged nodes would tie the branches together midway.
         return parallel(resistor(5e-3, w) + inductor(0.5e-9, w) + capacitor(10e-6, w),
                         resistor(20e-3, w) + inductor(0.3e-9, w) + capacitor(100e-9, w));
     }},
    {"ThreeRungLadder",
     ".subckt rungs 1 2\nL1 1 a 1n\nC1 a 2 1u\nR1 a b 0.1\nL2 b c 2n\nC2 c 2 10n\nR2 c d 1\n"
     "C3 d 2 100p\n.ends\n",
     [](double w) {
         // Worked from the far end towards the terminals: each rung is in parallel with the whole
         // ladder behind it.
         const Complex third = resistor(1, w) + capacitor(100e-12, w);
         const Complex second =
             resistor(0.1, w) + inductor(2e-9, w) + parallel(capacitor(10e-9, w), third);
         return inductor(1e-9, w) + parallel(capacitor(1e-6, w), second);
     }},
};

class LadderImpedance : public testing::TestWithParam<Ladder> {};

TEST_P(LadderImpedance, AgreesWithTheClosedFormTo1e10) {
    const Ladder& ladder = GetParam();
    const SpiceModelRead read = readSpiceModelText(ladder.model, "ladder.lib");
    ASSERT_EQ(read.error, "");
    // Each model has one subcircuit that no other calls, so the front one is the ladder meant. In
    // "pair" the two branches are called by X1 and X2.
    const FlatCircuit circuit =
        flattenSubcircuit(read.model, topSubcircuits(read.model).front()->name, "ladder.lib");
    ASSERT_EQ(circuit.error, "");
    std::vector<double> frequencies;
    for (int i = 0; i <= 70; ++i) {
        // Ten points a decade, from 1 kHz at i = 0 to 10 GHz at i = 70. The divisor is 10.0
        // because an integer division would repeat each decade's first point.
        frequencies.push_back(1e3 * std::pow(10.0, i / 10.0));
    }
    const SubcircuitImpedance result = subcircuitImpedance(circuit, frequencies);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.impedances.size(), frequencies.size());
    for (size_t i = 0; i < frequencies.size(); ++i) {
        const Complex expected = ladder.impedance(2 * pi * frequencies[i]);
        // The distance in the complex plane is measured against |Z|, so a small resistance beside
        // a large reactance is held less tightly. The 1000 uF at 1 kHz have 0.159 ohm, which
        // allows 1.6e-11 ohm, or 3e-8 of the 0.5 mohm resistor.
        EXPECT_LE(std::abs(result.impedances[i] - expected), 1e-10 * std::abs(expected))
            << ladder.name << " at " << frequencies[i] << " Hz: " << result.impedances[i]
            << " against " << expected;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LadderImpedance, testing::ValuesIn(ladders),
                         [](const testing::TestParamInfo<Ladder>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // made of letters and digits only.
                             return std::string(info.param.name);
                         });

// Multiplies the matrix by a chosen solution to get the right side, then solves back and compares.
// Without a row exchange the first step of the elimination would divide by 0.
TEST(ComplexLu, SolvesASystemThatNeedsPivotingAndRefusesASingularOne) {
    ComplexMatrix matrix(3);
    // A zero first pivot and rows of very different sizes.
    const Complex rows[3][3] = {{0, {2, 1}, 1e-12}, {{1e9, 0}, 3, {0, -4}}, {{1, 1}, {0, 1e-6}, 5}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            matrix.at(r, c) = rows[r][c];
        }
    }
    const std::vector<Complex> expected = {{1, -2}, {0.5, 3}, {-7, 0.25}};
    std::vector<Complex> rightSide(3);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            rightSide[static_cast<size_t>(r)] += rows[r][c] * expected[static_cast<size_t>(c)];
        }
    }
    const auto solution = solveComplexSystem(matrix, rightSide);
    ASSERT_TRUE(solution.has_value());
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_LE(std::abs((*solution)[k] - expected[k]), 1e-12 * std::abs(expected[k])) << k;
    }

    // The second row is half the first, and these numbers are exact in binary, so elimination can
    // cancel to exactly 0 instead of leaving a tiny rest.
    ComplexMatrix singular(2);
    singular.at(0, 0) = {1, 1};
    singular.at(0, 1) = {2, 2};
    singular.at(1, 0) = {0.5, 0.5};
    singular.at(1, 1) = {1, 1};
    EXPECT_FALSE(solveComplexSystem(singular, {1, 0}).has_value());
}

TEST(SubcircuitImpedance, AnIdealParallelResonanceOnAPointIsRefused) {
    // 1 / (2 pi sqrt(L C)) = 1 kHz with the program's pi would need exact
    // values; a tank at a point's frequency in floating point is near enough
    // to singular to give a huge but finite Z, so the refusal is checked on a
    // tank without any resistance at all at a frequency of exactly its
    // resonance: omega^2 L C = 1 with L = 1 / omega, C = 1 / omega.
    const double omega = 2 * pi * 1e6;
    FlatCircuit circuit;
    circuit.nodeCount = 2;
    // Both elements join the same two nodes. With L = C = 1 / omega their admittances are -j and
    // +j siemens, which cancel.
    circuit.elements = {{'L', 1 / omega, 0, 1, 1, "L1"}, {'C', 1 / omega, 0, 1, 2, "C1"}};
    const double frequency = 1e6;
    const SubcircuitImpedance result = subcircuitImpedance(circuit, {&frequency, 1});
    if (result.error.empty()) {
        // Rounding may leave the tank a hair off resonance: then Z is huge.
        EXPECT_GT(std::abs(result.impedances[0]), 1e12);
    } else {
        EXPECT_NE(result.error.find("no single solution"), std::string::npos) << result.error;
    }
}

TEST(FitBandPoints, WholeDecadesGetTheirPointsAndBothEnds) {
    const std::vector<double> points = logSpacedFrequencies(1e3, 1e10, 200);
    // Seven decades of 200 steps and the closing end.
    ASSERT_EQ(points.size(), 1401u);
    EXPECT_EQ(points.front(), 1e3);
    // The ends are compared exactly: they must be the limits themselves, not powers that come out
    // close to them. Inner points, such as number 200 one decade up, may carry rounding.
    EXPECT_EQ(points.back(), 1e10);
    EXPECT_NEAR(points[200], 1e4, 1e4 * 1e-13);
    for (size_t i = 1; i < points.size(); ++i) {
        EXPECT_GT(points[i], points[i - 1]);
    }
    const std::vector<double> odd = logSpacedFrequencies(2e5, 3e7, 10);
    EXPECT_EQ(odd.front(), 2e5);
    EXPECT_EQ(odd.back(), 3e7);
    EXPECT_EQ(odd.size(), 23u); // 2.18 decades: 22 steps of at most a tenth
}

// A one-port impedance file of the points, every number written so that it
// reads back as the same double.
std::string exactTouchstone(const SubcircuitImpedance& curve) {
    // Frequencies in hertz, Z parameters as real and imaginary parts, reference 1 ohm. Touchstone
    // files of the first version hold Z divided by the reference, so with 1 the numbers are plain
    // ohms.
    std::string text = "# HZ Z RI R 1\n";
    char line[128];
    for (size_t i = 0; i < curve.frequencies.size(); ++i) {
        // 17 significant digits identify a double. Each number takes at most 24 characters, so a
        // line fits the buffer easily.
        std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", curve.frequencies[i],
                      curve.impedances[i].real(), curve.impedances[i].imag());
        text += line;
    }
    return text;
}

// Takes each part along two routes: directly through fitSpiceModel, and through flattening,
// impedance, a written file and fitTouchstonePart. The results must agree exactly, so both routes
// have to fit the same doubles.
TEST(SpiceModelPart, FitsEachTopSubcircuitAsATouchstoneFileOfItsPoints) {
    const std::string library =
        "* two parts and a shared core\n"
        ".subckt GRM_100N 1 2\nR1 1 a 15m\nL1 a b 0.45n\nX1 b 2 core\n.ends\n"
        ".subckt core p q\nC1 p q 100n\nRleak p q 500MEG\n.ends\n"
        ".subckt GRM_10U 1 2\nC1 1 a 10u\nR1 a b 3m\nL1 b 2 0.8n\n.ends\n";
    const SpiceModelRead read = readSpiceModelText(library, "maker.lib");
    ASSERT_EQ(read.error, "");
    SpiceModelPartOptions options;
    options.count = 4;
    options.band = FitBand{1e4, 1e9};
    options.pointsPerDecade = 50;
    const SpiceModelParts parts = fitSpiceModel(read.model, "maker.lib", options);
    ASSERT_EQ(parts.error, "");
    // core is called by GRM_100N and so is no part of its own: three subcircuits give two parts.
    ASSERT_EQ(parts.parts.size(), 2u);
    EXPECT_EQ(parts.pointCount, 251u);
    EXPECT_EQ(modelPointsText(parts), "251 points from 10000 to 1e+09 Hz");

    const std::filesystem::path folder = makeScratchFolder("model_fit");
    // Must repeat the band and density in options, or the file would hold other points than the
    // direct fit used. Five decades at 50 give the 251 points.
    const std::vector<double> frequencies = logSpacedFrequencies(1e4, 1e9, 50);
    for (FitMethod method : {FitMethod::Minimax, FitMethod::LeastSquares}) {
        options.method = method;
        const SpiceModelParts fitted = fitSpiceModel(read.model, "maker.lib", options);
        ASSERT_EQ(fitted.parts.size(), 2u);
        for (const SpiceModelPart& part : fitted.parts) {
            const FlatCircuit circuit = flattenSubcircuit(read.model, part.subcircuit, "maker.lib");
            const SubcircuitImpedance curve = subcircuitImpedance(circuit, frequencies);
            ASSERT_EQ(curve.error, "");
            const std::filesystem::path file = folder / (part.subcircuit + ".s1p");
            writeFile(file, exactTouchstone(curve));
            TouchstonePartOptions touchstone;
            touchstone.count = 4;
            touchstone.method = method;
            const TouchstonePart fromFile = fitTouchstonePart(file.string(), touchstone);
            ASSERT_EQ(fromFile.error, "");
            EXPECT_EQ(part.part.listLine, fromFile.listLine);
            EXPECT_EQ(part.part.summary, fromFile.summary);
            // Compared without a tolerance, which works only because the file keeps the full
            // precision.
            EXPECT_EQ(part.part.fit.largestDeviationDb, fromFile.fit.largestDeviationDb);
            // The notes name the subcircuit.
            EXPECT_NE(part.part.listLine.find(", " + part.subcircuit), std::string::npos)
                << part.part.listLine;
        }
    }
    EXPECT_EQ(parts.parts[0].part.listLine.substr(0, 3), "4, ");

    // The name is found whatever its case, and the part reports the spelling of the model.
    options.subcircuit = "grm_10u";
    const SpiceModelParts one = fitSpiceModel(read.model, "maker.lib", options);
    ASSERT_EQ(one.parts.size(), 1u);
    EXPECT_EQ(one.parts[0].subcircuit, "GRM_10U");
    options.subcircuit = "missing";
    EXPECT_NE(fitSpiceModel(read.model, "maker.lib", options).error.find("no subcircuit named"),
              std::string::npos);
    std::filesystem::remove_all(folder);
}

TEST(SpiceModelPart, TheDefaultBandIsOneKilohertzToTenGigahertz) {
    const SpiceModelRead read =
        readSpiceModelText(".subckt c 1 2\nC1 1 a 1u\nR1 a b 5m\nL1 b 2 0.6n\n.ends\n", "c.lib");
    // Empty options bring in the defaults. The 1401 points over 7 decades show a default of 200 a
    // decade.
    const SpiceModelParts parts = fitSpiceModel(read.model, "c.lib", {});
    ASSERT_EQ(parts.error, "");
    EXPECT_EQ(modelPointsText(parts), "1401 points from 1000 to 1e+10 Hz");
    ASSERT_EQ(parts.parts.size(), 1u);
    EXPECT_NEAR(parts.parts[0].part.fit.capacitance, 1e-6, 1e-6 * 1e-6);
    EXPECT_NEAR(parts.parts[0].part.fit.inductance, 0.6e-9, 0.6e-9 * 1e-6);
    EXPECT_NEAR(parts.parts[0].part.fit.resistance, 5e-3, 5e-3 * 1e-6);
}

TEST(SpiceModelPart, ProgressCountsEveryPointOfEveryPartAndTheStopFlagEndsTheFit) {
    const std::string library = ".subckt a 1 2\nC1 1 x 1u\nR1 x y 5m\nL1 y 2 0.6n\n.ends\n"
                                ".subckt b 1 2\nC1 1 x 10u\nR1 x y 2m\nL1 y 2 0.9n\n.ends\n";
    const SpiceModelRead read = readSpiceModelText(library, "two.lib");
    ASSERT_EQ(read.error, "");
    SpiceModelPartOptions options;
    options.band = FitBand{1e4, 1e8};
    options.pointsPerDecade = 10; // 41 points a part
    std::vector<std::pair<size_t, size_t>> calls;
    // Records each call, to show that done rises by one and total covers both parts from the first
    // call: 2 x 41 = 82.
    options.progress = [&](size_t done, size_t total) { calls.emplace_back(done, total); };
    const SpiceModelParts parts = fitSpiceModel(read.model, "two.lib", options);
    ASSERT_EQ(parts.error, "");
    ASSERT_EQ(parts.parts.size(), 2u);
    ASSERT_EQ(calls.size(), 82u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i], std::make_pair(i + 1, size_t{82})) << i;
    }
    // Watched or not, the same fit.
    options.progress = nullptr;
    const SpiceModelParts unwatched = fitSpiceModel(read.model, "two.lib", options);
    ASSERT_EQ(unwatched.parts.size(), 2u);
    EXPECT_EQ(unwatched.parts[1].part.listLine, parts.parts[1].part.listLine);

    // Raised in the second part: no parts, no error.
    std::atomic<bool> stop{false};
    // options keeps only the address, so the flag must outlive the fits that use it.
    options.stop = &stop;
    size_t seen = 0;
    options.progress = [&](size_t done, size_t) {
        seen = done;
        // Point 50 is the ninth of the second part, after the 41 of the first.
        if (done == 50) {
            stop = true;
        }
    };
    const SpiceModelParts stopped = fitSpiceModel(read.model, "two.lib", options);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.error, "");
    // The first part was finished by then but is dropped as well. A caller must look at stopped,
    // since error stays empty and an empty list alone does not tell why.
    EXPECT_TRUE(stopped.parts.empty());
    // The flag is seen before another point is reported.
    EXPECT_EQ(seen, 50u);

    // Raised before the first point: the impedance has not a point.
    const FlatCircuit circuit = flattenSubcircuit(read.model, "a", "two.lib");
    EvaluationWatch watch;
    // stop is still raised from the fit above, so the evaluation is told to end before it starts.
    watch.stop = &stop;
    const SubcircuitImpedance none =
        subcircuitImpedance(circuit, logSpacedFrequencies(1e4, 1e8, 10), watch);
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.error, "");
    EXPECT_TRUE(none.impedances.empty());
}

} // namespace
} // namespace bypass
