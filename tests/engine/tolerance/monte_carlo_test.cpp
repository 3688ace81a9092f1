/*
 * Tests the Monte Carlo yield of a power net whose capacitors vary within tolerances. SmallRail
 * supplies the net, and nominalPeak supplies a target right at its nominal peak, so that the drawn
 * boards fall on both sides of it. A second path, from plainFactor through plainBoard and
 * plainMagnitude to plainMeets, draws and judges the same boards without calling the engine's own
 * sampling or judging. Because both paths hash the same seed and indexes, boards can be compared
 * bit for bit and yields almost board for board. The other tests cover threads, zero tolerances,
 * the envelope, refused settings and stopping early.
 */
#include "engine/tolerance/monte_carlo.h"

#include "engine/results/impedance_export.h"
#include "engine/sweep/worker_pool.h"
#include "engine/tolerance/board_sample.h"
#include "engine/tolerance/yield_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace bypass {
namespace {

struct Entry {
    double count, capacitance, inductance, resistance;
};

// Entry i goes into slot i + 1, since the bank counts from 1. The resonantFrequency field is not
// filled in here.
std::unique_ptr<CapacitorBank> bankOf(const std::vector<Entry>& entries) {
    auto bank = std::make_unique<CapacitorBank>();
    for (size_t i = 0; i < entries.size(); ++i) {
        bank->count[i + 1] = entries[i].count;
        bank->capacitance[i + 1] = entries[i].capacitance;
        bank->inductance[i + 1] = entries[i].inductance;
        bank->resistance[i + 1] = entries[i].resistance;
    }
    return bank;
}

// A small rail: a bulk, a mid and a small capacitor (2.5 of them: the half
// one counts half) with a VRM, a plane and mounting inductance. Its highest
// peak, the plane against the small capacitors' inductance, lies near 350 MHz.
struct SmallRail {
    std::unique_ptr<CapacitorBank> bank =
        bankOf({{2, 10e-6, 1.2e-9, 0.005}, {3, 100e-9, 0.6e-9, 0.02}, {2.5, 1e-9, 0.4e-9, 0.08}});
    PowerNet net;
    // The tolerances are half widths given as fractions: 0.2 lets a capacitance lie up to 20
    // percent either side of its nominal value.
    SmallRail() {
        net.vrm = VrmModel{};
        net.vrm->resistanceOhms = 0.002;
        net.vrm->inductanceHenries = 20e-9;
        net.plane = PlaneModel{};
        net.plane->capacitanceFarads = 2e-9;
        net.plane->lossTangent = 0.02;
        net.mountingInductanceHenries = 0.3e-9;
        net.tolerance.capacitance = 0.2;
        net.tolerance.esl = 0.15;
        net.tolerance.esr = 0.3;
        net.tolerance.mounting = 0.2;
    }
    // Builds the circuit anew from the net as it stands, so a test that changes the net must do so
    // before calling this; a circuit obtained earlier does not follow along.
    NetCircuit circuit() const { return applyNet(net, *bank, 3); }
};

// The highest |Z| of the nominal rail from 10^5 to 10^10 Hz on a grid of
// 25,000 points per decade, from the net's own impedance.
double nominalPeak(const NetCircuit& circuit) {
    double peak = 0;
    for (int i = 0; i <= 5 * 25000; ++i) {
        // The division is in floating point: i = 25,000 gives 10^1 and so 1 MHz. The loop includes
        // both ends, 125,001 points in all.
        const double f = 1e5 * std::pow(10.0, i / 25000.0);
        // This is the highest grid point, which can lie slightly below the true peak between two
        // points.
        peak = std::max(peak, std::abs(netImpedance(circuit, 2 * pi * f)));
    }
    return peak;
}

// Zero is a stated tolerance. A spec whose fields are all left empty is a different case, which
// runMonteCarlo refuses.
ToleranceSpec zeroTolerances() {
    ToleranceSpec fractions;
    fractions.capacitance = fractions.esl = fractions.esr = fractions.mounting = 0.0;
    return fractions;
}

// The default seed of 5 is relied on twice: the yield test passes 5 to plainBoard, and another
// test expects the report to call seed 5 the default.
MonteCarloSettings settingsFor(std::int64_t boards, double target, std::uint64_t seed = 5) {
    MonteCarloSettings settings;
    settings.boards = boards;
    settings.seed = seed;
    settings.targetOhms = target;
    // 200 points per decade over five decades give 1,001 frequencies with both ends, the size the
    // envelope test expects.
    settings.frequencies = exportFrequencies(SweepRange{5, 10, 0.0001}, 200, {});
    return settings;
}

// ---- The independent estimate: its own draws from the documented hash, its
// own impedance (a complex division per capacitor) and its own judging (a grid
// ten times as fine, each maximum refined by a fine grid around it).

std::uint64_t mix(std::uint64_t x) {
    // The SplitMix64 step. Unsigned arithmetic wraps modulo 2^64, which the mixing depends on.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Each factor depends only on the arguments and no generator state is kept, so a board's values do
// not depend on the order in which boards or capacitors are drawn.
double plainFactor(std::uint64_t seed, std::uint64_t board, int entry, std::uint64_t copy,
                   int parameter, double tolerance) {
    if (tolerance == 0) {
        return 1;
    }
    // The entry takes the upper 32 bits and the copy the lower ones, so entry 2, copy 1 becomes 2
    // * 2^32 + 1 = 8589934593 and no two capacitors share a number while copies stay below 2^32.
    const std::uint64_t capacitor = (static_cast<std::uint64_t>(entry) << 32) + copy;
    const std::uint64_t h =
        mix(mix(mix(mix(seed) ^ board) ^ capacitor) ^ static_cast<std::uint64_t>(parameter));
    // Dropping 11 bits leaves 53, as many as a double holds exactly; dividing by 2^53 then gives a
    // u from 0 up to but not including 1.
    const double u = static_cast<double>(h >> 11) / 9007199254740992.0;
    // Maps u evenly onto the band around 1: u = 0.75 with tolerance 0.2 gives 1 + 0.2 * 0.5 = 1.1.
    return 1 + tolerance * (2 * u - 1);
}

// One capacitor with its own drawn values. Its count is 1, or the remaining fraction for the last
// copy of an entry.
struct PlainCapacitor {
    double count, c, l, r;
};

std::vector<PlainCapacitor> plainBoard(const SmallRail& rail, std::uint64_t seed,
                                       std::uint64_t board) {
    std::vector<PlainCapacitor> parts;
    const double mount = *rail.net.mountingInductanceHenries;
    const ToleranceSpec& t = rail.net.tolerance;
    for (int entry = 1; entry <= 3; ++entry) {
        const double count = rail.bank->count[entry];
        // A fractional count still draws a whole set of values for its last copy: 2.5 runs copies
        // 0, 1 and 2, and the last gets the weight min(1, 2.5 - 2) = 0.5.
        for (std::uint64_t copy = 0; static_cast<double>(copy) < count; ++copy) {
            // The parameter numbers 0 to 3 stand for capacitance, ESL, ESR and mounting. They
            // enter the hash, so swapping them would draw other boards than the engine does.
            const double fc = plainFactor(seed, board, entry, copy, 0, *t.capacitance);
            const double fl = plainFactor(seed, board, entry, copy, 1, *t.esl);
            const double fr = plainFactor(seed, board, entry, copy, 2, *t.esr);
            const double fm = plainFactor(seed, board, entry, copy, 3, *t.mounting);
            parts.push_back({std::min(1.0, count - static_cast<double>(copy)),
                             rail.bank->capacitance[entry] * fc,
                             rail.bank->inductance[entry] * fl + mount * fm,
                             rail.bank->resistance[entry] * fr});
        }
    }
    return parts;
}

double plainMagnitude(const SmallRail& rail, const std::vector<PlainCapacitor>& parts, double f) {
    const double w = 2 * M_PI * f;
    const std::complex<double> j(0, 1);
    // Admittances of parallel branches add up, so the sum starts with the VRM as a resistance and
    // inductance in series and is inverted once at the end.
    std::complex<double> y =
        1.0 / (rail.net.vrm->resistanceOhms + j * w * rail.net.vrm->inductanceHenries);
    const double cp = rail.net.plane->capacitanceFarads;
    // The plane is a capacitance whose loss appears as a conductance of w * C * tan delta, which
    // grows with frequency.
    y += w * cp * rail.net.plane->lossTangent + j * w * cp;
    for (const PlainCapacitor& part : parts) {
        // The count multiplies the admittance, so half a capacitor carries half the current of a
        // whole one.
        y += part.count / (part.r + j * (w * part.l - 1 / (w * part.c)));
    }
    return std::abs(1.0 / y);
}

bool plainMeets(const SmallRail& rail, const std::vector<PlainCapacitor>& parts, double target) {
    constexpr int perDecade = 2000;
    const int points = 5 * perDecade;
    std::vector<double> z(points + 1);
    for (int i = 0; i <= points; ++i) {
        z[i] =
            plainMagnitude(rail, parts, 1e5 * std::pow(10.0, static_cast<double>(i) / perDecade));
        // A magnitude equal to the target still meets it. Returning at the first excess also means
        // the refinement below sees only boards whose grid points all pass.
        if (z[i] > target) {
            return false;
        }
    }
    for (int i = 1; i < points; ++i) {
        // Strict on the left and not on the right, so a flat top of equal points is refined once,
        // at its first point. The end points are skipped because they lack a neighbour.
        if (z[i] > z[i - 1] && z[i] >= z[i + 1]) {
            // Searches one grid step to either side in hundredths of a step, since a narrow peak
            // can pass the target between two points.
            for (int k = -100; k <= 100; ++k) {
                const double at = (i + k / 100.0) / perDecade;
                if (plainMagnitude(rail, parts, 1e5 * std::pow(10.0, at)) > target) {
                    return false;
                }
            }
        }
    }
    return true;
}

TEST(MonteCarlo, BoardsDrawTheValuesTheDocumentedHashGives) {
    const SmallRail rail;
    const NetCircuit circuit = rail.circuit();
    const BoardBuilder builder(*rail.bank, circuit, entryTolerances(rail.net, 3),
                               ToleranceDistribution::Uniform);
    // The same columns serve all three boards, so sampled() has to replace what the previous board
    // left; appending would fail the size check on the second round.
    BankColumns columns;
    for (std::uint64_t board : {0ULL, 17ULL, 123456789ULL}) {
        builder.sampled(99, board, columns);
        const std::vector<PlainCapacitor> plain = plainBoard(rail, 99, board);
        ASSERT_EQ(columns.size(), plain.size()); // 2 + 3 + 3 capacitors
        EXPECT_EQ(builder.branchCount(), 8u);
        for (size_t i = 0; i < plain.size(); ++i) {
            // Exact equality needs plainBoard to multiply and add in the same order as the
            // builder, not just to use the same draws.
            EXPECT_EQ(columns.count[i], plain[i].count);
            EXPECT_EQ(columns.capacitance[i], plain[i].c);
            EXPECT_EQ(columns.inductance[i], plain[i].l);
            EXPECT_EQ(columns.resistance[i], plain[i].r);
        }
    }
    EXPECT_EQ(columns.count.back(), 0.5); // the half capacitor
}

TEST(MonteCarlo, YieldAgreesWithAPlainScalarEstimateWithinBothIntervals) {
    const SmallRail rail;
    // With the target at the nominal peak, small shifts decide whether a board passes, which keeps
    // the yield away from 0 and 1.
    const double target = nominalPeak(rail.circuit());
    constexpr std::int64_t boards = 600;
    const MonteCarloResult result =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settingsFor(boards, target), nullptr);
    ASSERT_TRUE(result.error.empty()) << result.error;
    std::int64_t meeting = 0;
    for (std::int64_t board = 0; board < boards; ++board) {
        meeting += plainMeets(rail, plainBoard(rail, 5, static_cast<std::uint64_t>(board)), target);
    }
    const YieldInterval plain = wilsonInterval(meeting, boards);
    // A yield that says something: neither every board nor none.
    EXPECT_GT(result.boardsMeetingTarget, boards / 10);
    EXPECT_LT(result.boardsMeetingTarget, boards * 9 / 10);
    // Two intervals overlap exactly when each one's low end is no higher than the other's high
    // end, hence the pair of checks.
    EXPECT_LE(result.interval.low, plain.high);
    EXPECT_LE(plain.low, result.interval.high);
    // The same draws judged two ways differ only on boards within a hair of the target.
    EXPECT_NEAR(static_cast<double>(result.boardsMeetingTarget), static_cast<double>(meeting), 3);
    ASSERT_TRUE(result.failureBand.has_value());
    // The added 1 Hz admits a band that is a single frequency, with both ends equal.
    EXPECT_LT(result.failureBand->fromHz, result.failureBand->toHz + 1);
    ASSERT_TRUE(result.sensitive.has_value());
}

TEST(MonteCarlo, TheSameSeedGivesTheSameBitsOnAnyNumberOfThreads) {
    const SmallRail rail;
    MonteCarloSettings settings = settingsFor(700, nominalPeak(rail.circuit()), 12345);
    settings.keepEnvelope = true;
    // One pool is given a single thread and the other two more than the hardware count, so the
    // work is split very differently; the run without a pool is the reference.
    WorkerPool one(1), all(hardwareThreadCount() + 2);
    const MonteCarloResult alone =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settings, nullptr);
    for (WorkerPool* pool : {&one, &all}) {
        const MonteCarloResult shared =
            runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settings, pool);
        EXPECT_EQ(monteCarloText(shared, true), monteCarloText(alone, true));
        EXPECT_EQ(shared.boardsMeetingTarget, alone.boardsMeetingTarget);
        // Both envelopes must exist before the lines below dereference them.
        ASSERT_TRUE(shared.envelope && alone.envelope);
        EXPECT_EQ(shared.envelope->p5Ohms, alone.envelope->p5Ohms);
        EXPECT_EQ(shared.envelope->medianOhms, alone.envelope->medianOhms);
        EXPECT_EQ(shared.envelope->maximumOhms, alone.envelope->maximumOhms);
    }
    // Another seed draws other boards, with a yield the intervals allow.
    settings.seed = 54321;
    const MonteCarloResult other =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settings, &all);
    EXPECT_NE(other.envelope->medianOhms, alone.envelope->medianOhms);
    EXPECT_LE(other.interval.low, alone.interval.high);
    EXPECT_LE(alone.interval.low, other.interval.high);
}

TEST(MonteCarlo, ZeroTolerancesGiveTheNominalBoardsCompliance) {
    SmallRail rail;
    rail.net.tolerance = zeroTolerances();
    const NetCircuit circuit = rail.circuit();
    const double peak = nominalPeak(circuit);
    // Two percent either side of the peak leaves room for the difference between the grid of
    // nominalPeak and the engine's own judging.
    for (double target : {peak * 0.98, peak * 1.02}) {
        MonteCarloSettings settings = settingsFor(50, target);
        settings.keepEnvelope = true;
        const MonteCarloResult result =
            runMonteCarlo(*rail.bank, circuit, rail.net, settings, nullptr);
        ASSERT_TRUE(result.error.empty()) << result.error;
        const bool meets = target > peak;
        EXPECT_EQ(result.nominalMeetsTarget, meets);
        EXPECT_EQ(result.boardsMeetingTarget, meets ? 50 : 0);
        EXPECT_EQ(result.failureBand.has_value(), !meets);
        for (size_t p = 0; p < result.envelope->frequencyHz.size(); ++p) {
            const double nominal = result.envelope->nominalOhms[p];
            // Without tolerances each board is the same board, so the extremes must be identical;
            // the nominal curve is allowed a tiny relative rounding difference.
            EXPECT_EQ(result.envelope->minimumOhms[p], result.envelope->maximumOhms[p]);
            EXPECT_NEAR(result.envelope->minimumOhms[p], nominal, 1e-13 * nominal);
        }
        // At 200 points per decade, index 400 lies two decades above 10^5 Hz, at about 10 MHz.
        const double f = result.envelope->frequencyHz[400];
        EXPECT_NEAR(result.envelope->nominalOhms[400], std::abs(netImpedance(circuit, 2 * pi * f)),
                    1e-9 * result.envelope->nominalOhms[400]);
    }
}

TEST(MonteCarlo, ANetFarBelowItsTargetYieldsEveryBoard) {
    const SmallRail rail;
    const MonteCarloResult result =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settingsFor(300, 50.0), nullptr);
    EXPECT_EQ(result.boardsMeetingTarget, 300);
    EXPECT_EQ(result.yield, 1.0);
    // With no failing board there is nothing to locate or to blame, so both optional results stay
    // empty.
    EXPECT_FALSE(result.failureBand.has_value());
    EXPECT_FALSE(result.sensitive.has_value());
    // When all n boards pass, the lower Wilson bound reduces to n / (n + z²): 300 / 303.84, about
    // 0.987, for the 95 percent z of 1.96.
    EXPECT_NEAR(result.interval.low, 300 / (300 + 1.959963984540054 * 1.959963984540054), 1e-12);
    EXPECT_EQ(result.interval.high, 1.0);
    EXPECT_NE(monteCarloText(result, false).find("seed 5 (the default)"), std::string::npos);
}

TEST(MonteCarlo, TheOnlyPartThatVariesIsTheMostSensitive) {
    SmallRail rail;
    rail.net.tolerance = zeroTolerances();
    NetPart mid;
    mid.entry = 2;
    // The part's own tolerance overrides the zero set for the whole net, so the ESR of entry 2 is
    // the single value that differs between boards.
    mid.tolerance.esr = 0.4;
    rail.net.parts.push_back(mid);
    const MonteCarloResult result =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net,
                      settingsFor(400, nominalPeak(rail.circuit())), nullptr);
    ASSERT_TRUE(result.sensitive.has_value());
    EXPECT_EQ(result.sensitive->entry, 2);
    EXPECT_EQ(result.sensitive->parameter, ToleranceParameter::Esr);
    EXPECT_GT(result.sensitive->relativeChange, 0.0);
}

TEST(MonteCarlo, EnvelopeIsOrderedAndItsCsvReadsBack) {
    const SmallRail rail;
    MonteCarloSettings settings = settingsFor(101, nominalPeak(rail.circuit()));
    settings.keepEnvelope = true;
    const MonteCarloResult result =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settings, nullptr);
    const ToleranceEnvelope& e = *result.envelope;
    ASSERT_EQ(e.frequencyHz.size(), 1001u);
    // Guards the ordering checks, which a set of identical curves would also satisfy.
    bool spread = false;
    for (size_t p = 0; p < e.frequencyHz.size(); ++p) {
        EXPECT_LE(e.minimumOhms[p], e.p5Ohms[p]);
        EXPECT_LE(e.p5Ohms[p], e.medianOhms[p]);
        EXPECT_LE(e.medianOhms[p], e.p95Ohms[p]);
        EXPECT_LE(e.p95Ohms[p], e.maximumOhms[p]);
        spread = spread || e.minimumOhms[p] < e.maximumOhms[p];
    }
    EXPECT_TRUE(spread);
    std::string csv;
    writeEnvelopeCsv(e, [&](std::string_view piece) { csv += piece; });
    // Skips the two characters of the line end, so firstRow is where the data begins and firstRow
    // - 2 is the length of the header.
    const size_t firstRow = csv.find("\r\n") + 2;
    EXPECT_EQ(csv.substr(0, firstRow - 2), envelopeCsvHeader);
    const std::string row = csv.substr(firstRow, csv.find("\r\n", firstRow) - firstRow);
    std::vector<double> values;
    for (size_t at = 0; at <= row.size();) {
        // With no comma left, find returns npos and min turns it into the row's end; at then
        // becomes size + 1 and the loop stops. For "1,2" at goes 0, 2, 4.
        const size_t comma = std::min(row.find(',', at), row.size());
        values.push_back(std::stod(row.substr(at, comma - at)));
        at = comma + 1;
    }
    ASSERT_EQ(values.size(), 7u);
    // Exact equality after stod means the text must carry enough digits to restore the same
    // double.
    EXPECT_EQ(values[0], e.frequencyHz[0]);
    EXPECT_EQ(values[3], e.p5Ohms[0]);
    EXPECT_EQ(values[6], e.maximumOhms[0]);
}

// One refused setting. The name becomes part of the test's name, so GoogleTest needs it unique and
// free of spaces or punctuation; message is a fragment to be found in the error, not its full
// text.
struct BadMonteCarlo {
    const char* name;
    std::int64_t boards;
    double target;
    std::optional<double> capacitanceTolerance;
    bool envelope;
    const char* message;
};

class MonteCarloRefuses : public testing::TestWithParam<BadMonteCarlo> {};

TEST_P(MonteCarloRefuses, WithAMessageAndNothingElse) {
    const BadMonteCarlo& bad = GetParam();
    SmallRail rail;
    // Clears the rail's own tolerances so that the capacitance from the case is the only one
    // stated, or none at all when it is empty.
    rail.net.tolerance = ToleranceSpec{};
    rail.net.tolerance.capacitance = bad.capacitanceTolerance;
    MonteCarloSettings settings = settingsFor(bad.boards, bad.target);
    settings.keepEnvelope = bad.envelope;
    const MonteCarloResult result =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settings, nullptr);
    EXPECT_NE(result.error.find(bad.message), std::string::npos) << result.error;
    EXPECT_EQ(result.boards, 0);
}

// Each case breaks one rule and keeps the rest valid, so the expected message cannot come from
// another check. The last uses the largest allowed number of boards and is refused because of the
// envelope.
INSTANTIATE_TEST_SUITE_P(
    MonteCarlo, MonteCarloRefuses,
    testing::Values(
        BadMonteCarlo{"NoBoards", 0, 0.1, 0.1, false, "must be from 1 to 10000000, not 0"},
        BadMonteCarlo{"TooManyBoards", 10000001, 0.1, 0.1, false, "not 10000001"},
        BadMonteCarlo{"NoTarget", 10, 0, 0.1, false, "needs a target impedance"},
        BadMonteCarlo{"NoTolerances", 10, 0.1, std::nullopt, false, "states no tolerances"},
        BadMonteCarlo{"NegativeTolerance", 10, 0.1, -0.1, false,
                      "[tolerance] capacitance = -0.1 must be at least 0 and below 1"},
        BadMonteCarlo{"WholeTolerance", 10, 0.1, 1.0, false, "capacitance = 1 must be"},
        BadMonteCarlo{"EnvelopeTooLarge", 10000000, 0.1, 0.1, true, "ask for fewer boards"}),
    [](const testing::TestParamInfo<BadMonteCarlo>& info) { return info.param.name; });

TEST(MonteCarlo, ProgressCanStopIt) {
    const SmallRail rail;
    int calls = 0;
    const MonteCarloResult result =
        runMonteCarlo(*rail.bank, rail.circuit(), rail.net, settingsFor(1000, 0.06), nullptr,
                      [&](std::int64_t done, std::int64_t boards) {
                          EXPECT_EQ(boards, 1000);
                          EXPECT_LT(done, boards);
                          // The third call returns false. The count still being 3 afterwards shows
                          // that no further call follows a refusal.
                          return ++calls < 3;
                      });
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(calls, 3);
}

} // namespace
} // namespace bypass
