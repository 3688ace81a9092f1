// Fitting a part's measured impedance to one series R-L-C, the model every
// capacitor of the bank follows.
#pragma once

#include <complex>
#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace bypass {

struct FitBand {
    double lowHz = 0;
    double highHz = 0;
};

// Above this largest deviation the fit carries a warning.
inline constexpr double poorFitDeviationDb = 3;
// The minimax fit's R-L-Cs within this much of the least deviation are
// equally good; among them the phase decides.
inline constexpr double tieMarginDb = 0.01;

enum class FitMethod {
    Minimax,      // the least largest deviation of log |Z|; phase breaks ties
    LeastSquares, // the least sum of squared deviations of log |Z|
};
// A band must hold at least this many points.
inline constexpr size_t fitMinimumPoints = 5;

struct RlcFit {
    std::string error; // empty on success; otherwise why there is no fit

    double capacitance = 0;       // farads
    double inductance = 0;        // henries (ESL)
    double resistance = 0;        // ohms (ESR)
    double resonantFrequency = 0; // hertz, 1 / (2 pi sqrt(L C))

    FitMethod method = FitMethod::Minimax;
    // Largest |20 log10(|Z model| / |Z data|)| over the band, and where.
    double largestDeviationDb = 0;
    double largestDeviationFrequency = 0;
    // The least largest deviation any R-L-C reached (minimax); the fit's own
    // is at most tieMarginDb above it. The same as largestDeviationDb for a
    // least-squares fit.
    double leastDeviationDb = 0;

    // The points the fit used: their number and first and last frequency.
    size_t pointCount = 0;
    double bandLowHz = 0;
    double bandHighHz = 0;

    // The deviation (for the minimax fit: the least one) is above
    // poorFitDeviationDb; warning then holds a line beginning "warning:" that
    // says so.
    bool poorFit = false;
    std::string warning;
};

// Starts from C read off the capacitive region, L off the inductive region and
// R off the real part at the smallest |Z|, then refines them by least squares
// on log |Z| (Levenberg-Marquardt in log C, log L, log R). The minimax fit
// goes on from there to the least largest deviation (minimax_fit.h). Both are
// deterministic. The band is every point above 0 Hz, or those from
// band.lowHz to band.highHz. Refuses too few points, a band without a
// capacitive or without an inductive region (reactance larger than the real
// part), and impedances of 0.
RlcFit fitSeriesRlc(std::span<const double> frequencies,
                    std::span<const std::complex<double>> impedances,
                    std::optional<FitBand> band = std::nullopt,
                    FitMethod method = FitMethod::Minimax);

// One line for people: C in uF, ESL in nH, ESR in ohms, the self-resonant
// frequency in MHz and the largest deviation in dB.
std::string fitSummary(const RlcFit& fit);

} // namespace bypass
