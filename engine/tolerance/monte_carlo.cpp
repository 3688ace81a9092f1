/*
 * Estimates by sampling how often a board whose parts vary within tolerance keeps its impedance
 * within a target, and shows where and through which part the others fail. runMonteCarlo refuses
 * unusable settings, judges the nominal board, then hands out boards in rounds of shares;
 * evaluateShare builds and judges each board, and the shares' counts are added up after every
 * round. The complete totals give the yield, its interval and the failure band, and that band sets
 * the range in which the parts' sensitivities are compared. Workers share the builder, the curve
 * and the envelope store, but write only their own share and their own boards' rows.
 */
#include "engine/tolerance/monte_carlo.h"

#include "engine/numbers/number_text.h"
#include "engine/sweep/bank_complex_impedance.h"
#include "engine/sweep/worker_pool.h"
#include "engine/tolerance/board_curve.h"
#include "engine/tolerance/board_sample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bypass {

// The interval keeps a width even where p (1 - p) is 0: for 0 of 10, centre and half are both
// 0.1388, which gives 0 to 0.2775. k has to lie in 0 .. n, or the square root may get a negative
// argument.
YieldInterval wilsonInterval(std::int64_t k, std::int64_t n) {
    // Without trials nothing is known about the share, so the interval is the whole range; this
    // also keeps the divisions by trials defined.
    if (n <= 0) {
        return {0, 1};
    }
    constexpr double z = 1.959963984540054;
    const double trials = static_cast<double>(n);
    const double p = static_cast<double>(k) / trials;
    const double z2 = z * z;
    const double denominator = 1 + z2 / trials;
    const double centre = (p + z2 / (2 * trials)) / denominator;
    const double half =
        z / denominator * std::sqrt(p * (1 - p) / trials + z2 / (4 * trials * trials));
    // At k = 0 and k = n the ends are exactly 0 and 1; rounding would miss them.
    return {k == 0 ? 0.0 : std::max(0.0, centre - half),
            k == n ? 1.0 : std::min(1.0, centre + half)};
}

namespace {

// What one share of a round of boards found.
struct BoardShare {
    std::int64_t first = 0, count = 0;
    std::int64_t meeting = 0;
    std::vector<std::int64_t> exceeding; // boards above the target, per frequency
};

// Judges one board whose |Z| is in magnitudes: counts, per frequency, whether
// it exceeds the target there (a refined maximum counts at its grid point).
// Returns whether it meets the target everywhere.
bool judgeBoard(const BoardCurve& curve, const BankColumns& columns, const double* squared,
                double target, BoardScratch& scratch, std::vector<int>& peaks,
                std::vector<std::int64_t>* exceeding) {
    const int points = static_cast<int>(curve.size());
    // Comparing squares spares a root per point and gives the same order, as neither side is
    // negative. The test is strict, so a board exactly at the target meets it.
    const double limit = target * target;
    bool meets = true;
    for (int p = 0; p < points; ++p) {
        if (squared[p] > limit) {
            meets = false;
            if (exceeding) {
                ++(*exceeding)[static_cast<size_t>(p)];
            }
        }
    }
    // The first and last points have a neighbour on one side only, so the search for maxima covers
    // just the inner points.
    localMaxima(squared, 1, points - 2, peaks);
    // Maxima already above the limit at their grid point were counted in the loop above; dropping
    // them keeps a board from counting twice at one frequency. The ones left are within the target
    // on the grid but may rise above it between two points.
    std::erase_if(peaks, [&](int p) { return squared[p] > limit; });
    // refined[k] belongs to peaks[k], so peaks must keep its order and length from here on.
    const std::vector<double> refined = curve.refinedPeaks(columns, squared, peaks, limit, scratch);
    for (size_t k = 0; k < peaks.size(); ++k) {
        if (refined[k] > limit) {
            meets = false;
            if (exceeding) {
                ++(*exceeding)[static_cast<size_t>(peaks[k])];
            }
        }
    }
    return meets;
}

// Board numbers are absolute, not relative to the share: they select the random draws and the row
// in the store, so the split into shares does not affect the results. The buffers are local to the
// call, which lets several shares run at once.
void evaluateShare(const BoardBuilder& builder, const BoardCurve& curve, std::uint64_t seed,
                   double target, BoardShare& share, double* envelopeStore) {
    const size_t points = curve.size();
    BankColumns columns;
    BoardScratch scratch;
    std::vector<double> squared(points);
    std::vector<int> peaks;
    share.exceeding.assign(points, 0);
    for (std::int64_t board = share.first; board < share.first + share.count; ++board) {
        builder.sampled(seed, static_cast<std::uint64_t>(board), columns);
        curve.squaredMagnitudes(columns, scratch, squared.data());
        if (judgeBoard(curve, columns, squared.data(), target, scratch, peaks, &share.exceeding)) {
            ++share.meeting;
        }
        if (envelopeStore) {
            // The store holds one row of points values per board: with 200 points, board 3 fills
            // elements 600 to 799. Only grid values go in; refined maxima between the points count
            // for the verdict but are not stored.
            double* magnitudes = envelopeStore + static_cast<size_t>(board) * points;
            for (size_t p = 0; p < points; ++p) {
                magnitudes[p] = std::sqrt(squared[p]);
            }
        }
    }
}

// lo and hi are indices into the frequency list and are set only when a band is returned, so the
// caller has to test the result before using them.
std::optional<FailureBand> failureBandOf(const std::vector<std::int64_t>& exceeding,
                                         const std::vector<double>& hertz, int& lo, int& hi) {
    // max_element gives the first of equal counts, so a tie goes to the lowest frequency.
    const auto most = std::max_element(exceeding.begin(), exceeding.end());
    if (most == exceeding.end() || *most == 0) {
        return std::nullopt;
    }
    const int peak = static_cast<int>(most - exceeding.begin());
    lo = peak;
    hi = peak;
    // Doubling the count instead of halving the maximum keeps the test in whole numbers. With
    // counts 0, 3, 5, 10, 6, 4, 7 the band reaches from the 5 to the 6; the 7 stays outside
    // because the 4 before it breaks the run.
    const auto enough = [&](int p) { return 2 * exceeding[static_cast<size_t>(p)] >= *most; };
    while (lo > 0 && enough(lo - 1)) {
        --lo;
    }
    while (hi + 1 < static_cast<int>(exceeding.size()) && enough(hi + 1)) {
        ++hi;
    }
    return FailureBand{hertz[static_cast<size_t>(lo)], hertz[static_cast<size_t>(hi)],
                       hertz[static_cast<size_t>(peak)], *most};
}

// The highest |Z| of a board at the list's points lo .. hi and at the maxima
// between them.
double highestBetween(const BoardCurve& curve, const BankColumns& columns, int lo, int hi,
                      BoardScratch& scratch) {
    std::vector<double> squared(curve.size());
    curve.squaredMagnitudes(columns, scratch, squared.data());
    double highest = 0;
    for (int p = lo; p <= hi; ++p) {
        highest = std::max(highest, squared[static_cast<size_t>(p)]);
    }
    std::vector<int> peaks;
    // The band may touch either end of the list, while maxima are sought at inner points only: lo
    // = 0 and hi = 199 of 200 points search 1 .. 198.
    localMaxima(squared.data(), std::max(lo, 1), std::min(hi, static_cast<int>(curve.size()) - 2),
                peaks);
    // The height itself is wanted here and not a verdict, so the limit is infinite and no peak is
    // filtered out beforehand.
    for (double refined : curve.refinedPeaks(columns, squared.data(), peaks,
                                             std::numeric_limits<double>::infinity(), scratch)) {
        highest = std::max(highest, refined);
    }
    return std::sqrt(highest);
}

std::optional<PartSensitivity> mostSensitivePart(const BoardBuilder& builder,
                                                 const BoardCurve& curve, int lo, int hi) {
    BankColumns columns;
    BoardScratch scratch;
    builder.nominal(columns);
    // This is the baseline for every change below. It is taken over the same lo .. hi as the
    // changed boards, since heights from different ranges could not be compared.
    const double nominal = highestBetween(curve, columns, lo, hi, scratch);
    std::optional<PartSensitivity> best;
    for (int entry = 1; entry <= builder.entryCount(); ++entry) {
        const EntryTolerance& tolerance = builder.tolerance(entry);
        for (int p = 0; p < toleranceParameterCount; ++p) {
            const auto parameter = static_cast<ToleranceParameter>(p);
            const double fraction = tolerance.of(parameter);
            if (fraction == 0) {
                continue;
            }
            // Both ends are tried because either may move the height more: a tolerance of 0.1
            // gives the factors 0.9 and 1.1.
            for (double factor : {1 - fraction, 1 + fraction}) {
                builder.perturbed(entry, parameter, factor, columns);
                // A board without any branches has no curve to compare with the nominal one, so it
                // is passed over.
                if (columns.size() == 0) {
                    continue;
                }
                const double change =
                    std::abs(highestBetween(curve, columns, lo, hi, scratch) - nominal) / nominal;
                // Strictly greater, so among equal changes the first one tried stays: the lower
                // entry, then the lower parameter number, then the lower end.
                if (!best || change > best->relativeChange) {
                    best = PartSensitivity{entry, parameter, fraction, change};
                }
            }
        }
    }
    return best;
}

// Needs at least one value, since size() - 1 would wrap round on an empty list. Five values at q =
// 0.95 give rank 3.8: the fourth value plus 0.8 of the step to the fifth.
double percentileOfSorted(const std::vector<double>& sorted, double q) {
    const double rank = q * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<size_t>(std::floor(rank));
    // A single value, or q = 1, has no upper neighbour to interpolate towards.
    if (below + 1 >= sorted.size()) {
        return sorted.back();
    }
    const double fraction = rank - static_cast<double>(below);
    return sorted[below] + (sorted[below + 1] - sorted[below]) * fraction;
}

ToleranceEnvelope envelopeOf(const std::vector<double>& store, std::int64_t boards,
                             const std::vector<double>& hertz, const std::vector<double>& nominal) {
    ToleranceEnvelope envelope;
    envelope.frequencyHz = hertz;
    envelope.nominalOhms = nominal;
    const size_t points = hertz.size();
    // One frequency's values over all boards, refilled for each frequency. Every frequency is
    // sorted on its own, so neighbouring points of a percentile curve may come from different
    // boards.
    std::vector<double> column(static_cast<size_t>(boards));
    for (size_t p = 0; p < points; ++p) {
        for (std::int64_t b = 0; b < boards; ++b) {
            column[static_cast<size_t>(b)] = store[static_cast<size_t>(b) * points + p];
        }
        std::sort(column.begin(), column.end());
        envelope.minimumOhms.push_back(column.front());
        envelope.p5Ohms.push_back(percentileOfSorted(column, 0.05));
        envelope.medianOhms.push_back(percentileOfSorted(column, 0.5));
        envelope.p95Ohms.push_back(percentileOfSorted(column, 0.95));
        envelope.maximumOhms.push_back(column.back());
    }
    return envelope;
}

// Returns the first problem found, or an empty text when the run may start. Later code counts on
// these checks: the yield divides by the number of boards, and the percentiles need at least one.
std::string settingsError(const CapacitorBank& bank, const NetCircuit& circuit, const PowerNet& net,
                          const MonteCarloSettings& settings) {
    if (settings.boards < 1 || settings.boards > maximumMonteCarloBoards) {
        return "The number of boards must be from 1 to " + std::to_string(maximumMonteCarloBoards) +
               ", not " + std::to_string(settings.boards);
    }
    // The negated comparison refuses NaN as well, which a plain test for <= 0 would let through;
    // the checks of the parts below use the same form.
    if (!(settings.targetOhms > 0)) {
        return "The Monte Carlo needs a target impedance above 0 ohm";
    }
    if (!netHasTolerances(net)) {
        return "The net states no tolerances: give a [tolerance] table or a part's tolerance";
    }
    if (std::string error = toleranceError(net); !error.empty()) {
        return error;
    }
    if (settings.frequencies.empty()) {
        return "The Monte Carlo has no frequencies to judge the boards at";
    }
    const int last = lastBankSlot(circuit.valueCount);
    if (last < 1) {
        return "The bank has no capacitor values";
    }
    bool anyCapacitor = false;
    for (int i = 1; i <= last; ++i) {
        // A slot with a count of 0 puts no capacitor on the board, so its values are not checked.
        if (circuit.effectiveBank.count[i] > 0) {
            anyCapacitor = true;
            if (!(circuit.effectiveBank.resistance[i] > 0) || !(bank.inductance[i] >= 0) ||
                !(circuit.effectiveBank.capacitance[i] > 0)) {
                return "Entry " + std::to_string(i) +
                       " needs a capacitance and a resistance above 0 for the Monte Carlo";
            }
        }
    }
    if (!anyCapacitor) {
        return "The bank has no capacitors";
    }
    // The size is worked out in double, where the product cannot overflow. A million boards at 400
    // frequencies need 3.2e9 bytes, more than the 2^31 allowed, and are refused; without the
    // envelope the same run passes this check.
    const double bytes = static_cast<double>(settings.boards) *
                         static_cast<double>(settings.frequencies.size()) * sizeof(double);
    if (settings.keepEnvelope && bytes > static_cast<double>(maximumEnvelopeBytes)) {
        return "The envelope of " + std::to_string(settings.boards) + " boards at " +
               std::to_string(settings.frequencies.size()) + " frequencies would need " +
               significantNumberText(bytes / (1 << 20), 4) + " MB, more than the " +
               std::to_string(maximumEnvelopeBytes >> 20) +
               " MB it may take: ask for fewer boards or fewer points per decade";
    }
    return {};
}

} // namespace

MonteCarloResult runMonteCarlo(const CapacitorBank& bank, const NetCircuit& circuit,
                               const PowerNet& net, const MonteCarloSettings& settings,
                               WorkerPool* pool, const MonteCarloProgress& progress) {
    MonteCarloResult result;
    result.error = settingsError(bank, circuit, net, settings);
    if (!result.error.empty()) {
        return result;
    }
    result.boards = settings.boards;
    result.seed = settings.seed;
    result.distribution = net.distribution;
    result.targetOhms = settings.targetOhms;

    const BoardBuilder builder(bank, circuit, entryTolerances(net, circuit.valueCount),
                               net.distribution);
    const BoardCurve curve(circuit, settings.frequencies, bestAdmittanceKernel());
    const size_t points = curve.size();

    // Holds |Z| squared while the nominal board is judged and is then overwritten with plain ohms
    // for the envelope, so the judging has to come first.
    std::vector<double> nominal(points);
    {
        BankColumns columns;
        BoardScratch scratch;
        std::vector<int> peaks;
        builder.nominal(columns);
        curve.squaredMagnitudes(columns, scratch, nominal.data());
        // The nominal board is not one of the sampled ones, so it is judged without adding to any
        // count per frequency.
        result.nominalMeetsTarget = judgeBoard(curve, columns, nominal.data(), settings.targetOhms,
                                               scratch, peaks, nullptr);
    }
    // The envelope's nominal column is the sweep's own |Z|, bit for bit what
    // the run's CSV holds at these frequencies.
    {
        std::vector<double> omegas;
        for (const SweepFrequency& frequency : settings.frequencies) {
            omegas.push_back(frequency.omega());
        }
        const std::vector<ComplexImpedance> impedances = BankImpedanceEvaluator(circuit).at(omegas);
        for (size_t p = 0; p < points; ++p) {
            nominal[p] = impedances[p].magnitudeOhms;
        }
    }

    std::vector<double> envelopeStore;
    if (settings.keepEnvelope) {
        // The store gets its full size before any worker starts: they write through a raw pointer,
        // which a later resize could leave dangling.
        envelopeStore.resize(static_cast<size_t>(settings.boards) * points);
    }
    double* const store = settings.keepEnvelope ? envelopeStore.data() : nullptr;

    // Rounds of boards, each split into shares for the workers; the caller
    // hears how far the run has come between rounds.
    constexpr std::int64_t boardsPerShare = 16;
    // A pool of 8 gets 128 shares, or 2048 boards, per round. Without a pool a round has 256
    // boards, so 1000 boards take rounds of 256, 256, 256 and 232, the last one with 14 full
    // shares and one of 8.
    const std::int64_t sharesPerRound = pool ? static_cast<std::int64_t>(pool->size()) * 16 : 16;
    std::vector<std::int64_t> exceeding(points, 0);
    std::vector<BoardShare> shares;
    for (std::int64_t done = 0; done < settings.boards;) {
        // All boards counted in done have been added to the totals by now. A stop therefore leaves
        // a partial boardsMeetingTarget, while the yield, the interval and the band keep their
        // initial values.
        if (progress && !progress(done, settings.boards)) {
            result.stopped = true;
            return result;
        }
        shares.clear();
        for (std::int64_t s = 0; s < sharesPerRound && done < settings.boards; ++s) {
            const std::int64_t count = std::min(boardsPerShare, settings.boards - done);
            BoardShare share;
            share.first = done;
            share.count = count;
            shares.push_back(std::move(share));
            done += count;
        }
        const auto evaluate = [&](int s) {
            evaluateShare(builder, curve, settings.seed, settings.targetOhms,
                          shares[static_cast<size_t>(s)], store);
        };
        if (pool) {
            pool->start(evaluate, static_cast<int>(shares.size()));
            // The workers use the lambda and the shares by reference, and the sums below read what
            // they wrote, so every share must be finished before this thread goes on.
            pool->wait();
        } else {
            for (size_t s = 0; s < shares.size(); ++s) {
                evaluate(static_cast<int>(s));
            }
        }
        for (const BoardShare& share : shares) {
            result.boardsMeetingTarget += share.meeting;
            for (size_t p = 0; p < points; ++p) {
                exceeding[p] += share.exceeding[p];
            }
        }
    }
    // The full count is reported as well, and a refusal here still ends the run as stopped,
    // without statistics.
    if (progress && !progress(settings.boards, settings.boards)) {
        result.stopped = true;
        return result;
    }

    result.yield =
        static_cast<double>(result.boardsMeetingTarget) / static_cast<double>(result.boards);
    result.interval = wilsonInterval(result.boardsMeetingTarget, result.boards);
    result.branchEvaluations = settings.boards * static_cast<std::int64_t>(builder.branchCount()) *
                               static_cast<std::int64_t>(points);
    int lo = 0, hi = 0;
    result.failureBand = failureBandOf(exceeding, curve.hertz(), lo, hi);
    if (result.failureBand) {
        result.sensitive = mostSensitivePart(builder, curve, lo, hi);
    }
    if (settings.keepEnvelope) {
        result.envelope = envelopeOf(envelopeStore, settings.boards, curve.hertz(), nominal);
    }
    return result;
}

} // namespace bypass
