/*
 * Checks the exported impedance curve and its CSV text against the sweep and against closed-form
 * arithmetic. A bank is swept first into a SweepRecording, whose turning points then go into
 * impedanceCurve with the same bank, value count and range, since points from another sweep are
 * refused. The curve is a log-spaced grid with those turning points merged in, and its points feed
 * the CSV writers. Many comparisons are exact on doubles, so even a reordered floating-point
 * operation can fail them.
 */
#include "engine/results/impedance_export.h"
#include "tests/engine/sweep_recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <locale>

namespace bypass {
namespace {

using testing_support::bankOf;
using testing_support::internalBankOf;
using testing_support::SweepRecording;

TEST(ExportFrequencies, AreLogSpacedFromDecadeToDecadeInclusive) {
    for (int perDecade : {1, 7, 200}) {
        const std::vector<SweepFrequency> f = exportFrequencies({6, 9, 0.0001}, perDecade, {});
        // Three decades need one extra point to close the range, so the expected sizes are 4, 22
        // and 601.
        ASSERT_EQ(f.size(), static_cast<size_t>(3 * perDecade + 1));
        EXPECT_EQ(f.front().hertz(), 1e6);
        EXPECT_EQ(f.back().hertz(), 1e9);
        EXPECT_EQ(f[perDecade].hertz(), 1e7); // decades are exact
        const double ratio = std::pow(10.0, 1.0 / perDecade);
        for (size_t p = 1; p < f.size(); ++p) {
            EXPECT_NEAR(f[p].hertz() / f[p - 1].hertz(), ratio, 1e-13 * ratio) << p;
        }
    }
}

TEST(ExportFrequencies, MergeTheTurningPointsInOrderOnce) {
    const double start = 1e6;
    const std::vector<SweepFrequency> turns = {
        {start, 1}, {start, 2.5}, {start, 10}, {start, 333.3}};
    // Four grid points and four turning points give six entries, because 1 and 10 occur in both
    // lists; 2.5 and 333.3 must come through with their exact multipliers.
    const std::vector<SweepFrequency> f = exportFrequencies({6, 9, 0.0001}, 1, turns);
    // Grid 1, 10, 100, 1000 (x 1 MHz); 1 and 10 are turning points too.
    std::vector<double> multipliers;
    for (const SweepFrequency& p : f) {
        multipliers.push_back(p.multiplier);
    }
    EXPECT_EQ(multipliers, (std::vector<double>{1, 2.5, 10, 100, 333.3, 1000}));
}

// n identical series R-L-C branches, in extended precision.
std::complex<long double> seriesRlc(long double w, long double c, long double l, long double r,
                                    long double n) {
    return std::complex<long double>(r, w * l - 1 / (w * c)) / n;
}

TEST(ImpedanceCurve, OfOneCapacitorIsTheSeriesRlcAtEveryPoint) {
    // 2 x 0.1 uF, 10 nH, 0.01 ohm: self-resonant at 5.03 MHz, swept 10^6 .. 10^9.
    auto bank = bankOf({{2, 1e-7, 1e-8, 0.01}});
    const SweepRange range{6, 9, 0.0001};
    SweepRecording sweep;
    sweepImpedance(*bank, 1, range, sweep);
    ASSERT_EQ(sweep.turns.size(), 1u); // the Min at the self-resonance
    const ImpedanceCurve curve = impedanceCurve(*bank, 1, range, sweep.turns, 200);
    ASSERT_EQ(curve.error, "");
    // 601 grid points plus the one turning point, which lies between two grid points and so adds
    // an entry.
    ASSERT_EQ(curve.points.size(), 3u * 200 + 1 + 1);
    int turningPoints = 0;
    for (const ImpedancePoint& p : curve.points) {
        const std::complex<long double> expected =
            seriesRlc(p.frequencyHz * (2 * static_cast<long double>(pi)), 1e-7L, 1e-8L, 0.01L, 2);
        const std::complex<long double> got(p.impedance.realOhms, p.impedance.imaginaryOhms);
        // The error is measured against the whole impedance, not per component: near resonance the
        // reactance passes through zero, and a relative error of it alone would mean little.
        ASSERT_LT(std::abs(got - expected) / std::abs(expected), 1e-12L) << p.frequencyHz;
        turningPoints += p.turningPoint.has_value();
    }
    EXPECT_EQ(turningPoints, 1);
}

TEST(ImpedanceCurve, SharesTheSweepsMagnitudeBitForBit) {
    struct Case {
        double n, m, r;
        SweepRange range;
    };
    for (const Case& c : {Case{2, 1, 0.01, {6, 9, 0.0001}}, Case{3, 2, 0.05, {5, 10, 0.0001}},
                          Case{7, 1, 0.00005, {7, 9, 0.00001}}}) {
        auto bank = internalBankOf(c.n, c.m, c.r);
        SweepRecording sweep;
        for (int e = c.range.startExponent; e <= c.range.endExponent; ++e) {
            // The watch list has to be filled before the sweep that records magnitudes at these
            // frequencies.
            sweep.watched.insert(exactPowerOfTen(e)); // decade frequencies are sweep points
        }
        sweepImpedance(*bank, c.n, c.range, sweep);
        const ImpedanceCurve curve = impedanceCurve(*bank, c.n, c.range, sweep.turns, 50);
        ASSERT_EQ(curve.error, "");
        // Of the four watched decades in 6 to 9, at least three must have been recorded; otherwise
        // the comparison below could pass with next to nothing to compare.
        ASSERT_GE(sweep.magnitudeAt.size(),
                  static_cast<size_t>(c.range.endExponent - c.range.startExponent));

        size_t turn = 0;
        size_t shared = 0;
        double previous = 0;
        for (const ImpedancePoint& p : curve.points) {
            ASSERT_GT(p.frequencyHz, previous); // ascending, no duplicates
            previous = p.frequencyHz;
            if (p.turningPoint) {
                ASSERT_LT(turn, sweep.turns.size());
                const TurningPoint& expected = sweep.turns[turn++];
                // The sweep stores MHz, so the Hz value is divided back and must give the very
                // same double.
                EXPECT_EQ(p.frequencyHz / 1e6, expected.frequencyMHz);
                EXPECT_EQ(*p.turningPoint, expected.kind);
                EXPECT_EQ(p.impedance.magnitudeOhms, expected.magnitudeOhms);
                EXPECT_EQ(p.impedance.phaseDegrees, expected.phaseDegrees);
            }
            // The lookup is by exact double. A curve frequency one rounding step away from the
            // swept decade would not be found, and the count checked after the loop would fall
            // short.
            const auto swept = sweep.magnitudeAt.find(p.frequencyHz);
            if (swept != sweep.magnitudeAt.end()) {
                EXPECT_EQ(p.impedance.magnitudeOhms, swept->second) << p.frequencyHz;
                ++shared;
            }
        }
        EXPECT_EQ(turn, sweep.turns.size());
        EXPECT_EQ(shared, sweep.magnitudeAt.size());
    }
}

TEST(ImpedanceCurve, RefusesWhatItCannotExport) {
    auto bank = internalBankOf(2, 1, 0.01);
    const std::vector<TurningPoint> notOfThisSweep = {{7.5, 1, TurnKind::Max, 0}};
    // Refused in turn: a 7.5 MHz turning point that is not one of this sweep, zero and 10001
    // points per decade, and a bank of zero values. Any non-empty error passes, so the wording is
    // free to change.
    EXPECT_NE(impedanceCurve(*bank, 2, {6, 9, 0.0001}, notOfThisSweep, 200).error, "");
    EXPECT_NE(impedanceCurve(*bank, 2, {6, 9, 0.0001}, {}, 0).error, "");
    EXPECT_NE(impedanceCurve(*bank, 2, {6, 9, 0.0001}, {}, 10001).error, "");
    EXPECT_NE(impedanceCurve(*bank, 0, {6, 9, 0.0001}, {}, 200).error, "");
    EXPECT_TRUE(impedanceCurve(*bank, 2, {6, 9, 0.0001}, notOfThisSweep, 200).points.empty());
}

std::vector<std::string> splitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find("\r\n", begin);
        EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
        // Without this break, npos + 2 would wrap round to 1 and the loop would start over from
        // there.
        if (end == std::string::npos) {
            break;
        }
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 2;
    }
    return lines;
}

// A decimal comma in the program's locale, as a German desktop has.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(ImpedanceCsv, HeaderThenOneRowPerPointWithFifteenDigits) {
    // The locale owns the facet and deletes it. A stream that took this global locale would write
    // 0,5 and split one CSV field into two.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    std::vector<ImpedancePoint> points(2);
    points[0] = {1e6, {0.5, -1.0 / 3, 2.0 / 3, -33.69}, TurnKind::Min};
    points[1] = {5032921.210448703, {1e-5, 123456.789, 9.8765432109876543e-7, 89.9}, std::nullopt};
    const std::string text = impedanceCsv(points);
    // Restored before the first assertion, because a failing ASSERT returns at once and would
    // leave the comma in force for later tests.
    std::locale::global(previous);

    const std::vector<std::string> lines = splitCrLfLines(text);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "frequency_Hz,Z_real_ohm,Z_imag_ohm,Z_magnitude_ohm,phase_deg");
    EXPECT_EQ(lines[1], "1000000,0.5,-0.333333333333333,0.666666666666667,-33.69");
    // 15 significant digits, trailing zeros dropped, exponents as C writes them.
    EXPECT_EQ(lines[2], "5032921.2104487,1e-05,123456.789,9.87654321098765e-07,89.9");
}

TEST(ImpedanceCsv, SinkGetsTheSameTextInPieces) {
    auto bank = internalBankOf(4, 1, 0.01);
    const ImpedanceCurve curve = impedanceCurve(*bank, 4, {5, 10, 0.001}, {}, 2000);
    ASSERT_EQ(curve.error, "");
    int pieces = 0;
    std::string joined;
    writeImpedanceCsv(curve.points, [&](std::string_view piece) {
        ++pieces;
        joined += piece;
    });
    EXPECT_GT(pieces, 1);
    EXPECT_EQ(joined, impedanceCsv(curve.points));
    EXPECT_EQ(splitCrLfLines(joined).size(), curve.points.size() + 1);
}

} // namespace
} // namespace bypass
