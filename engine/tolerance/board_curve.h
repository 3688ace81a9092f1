// A board's impedance as the load sees it, on a fixed list of frequencies,
// with the net's VRM, plane and spreading worked out once for all boards, and
// the search that closes in on the maxima between the list's points.
#pragma once

#include "engine/net/power_net.h"
#include "engine/sweep/admittance_kernel.h"
#include "engine/sweep/sweep_frequency.h"

#include <complex>
#include <vector>

namespace bypass {

// What one worker needs while it evaluates boards; kept between boards.
struct BoardScratch {
    std::vector<double> susceptance, conductance;
    std::vector<double> probeOmega, probeSusceptance, probeConductance;
    std::vector<double> probeShuntConductance, probeShuntSusceptance, probeSeriesReactance;
};

class BoardCurve {
  public:
    // The frequencies in increasing order, formed as the sweep forms them.
    BoardCurve(const NetCircuit& circuit, const std::vector<SweepFrequency>& frequencies,
               AdmittanceKernel kernel);

    size_t size() const { return hertz_.size(); }
    const std::vector<double>& hertz() const { return hertz_; }

    // |Z|^2 at every frequency of the list, into squared[0 .. size() - 1]:
    // the kernel's admittance G + jB of the board's branches, the shunt
    // elements' Gs + jBs added, g = G + Gs, b = B + Bs, v = 1 / (g g + b b),
    // then the spreading R_s + jX_s in series: |Z|^2 = x x + y y with
    // x = g v + R_s, y = -b v + X_s. Only correctly rounded operations, so the
    // same bits on every processor. Boards are judged on |Z|^2 against the
    // target squared.
    void squaredMagnitudes(const BankColumns& board, BoardScratch& scratch, double* squared) const;

    // |Z|^2 at any angular frequencies, the same way.
    void squaredMagnitudesAt(const BankColumns& board, const double* omegas, int count,
                             BoardScratch& scratch, double* squared) const;

    // The highest |Z|^2 near each of the list's points `peaks` (each a local
    // maximum of `squared`, inside the list), between the point's two
    // neighbours: up to refinementSteps steps of successive parabolic
    // interpolation of 1 / |Z|^2 in frequency, every search's next probe
    // evaluated together. A search stops when it has closed in, or as soon as
    // a probe exceeds stopAbove. Returns the highest |Z|^2 found for each,
    // never below the point's own.
    std::vector<double> refinedPeaks(const BankColumns& board, const double* squared,
                                     const std::vector<int>& peaks, double stopAbove,
                                     BoardScratch& scratch) const;

  private:
    NetCircuit elements_; // the VRM, plane and spreading only
    AdmittanceKernel kernel_;
    std::vector<double> hertz_, omega_;
    // Per frequency: the shunt elements' conductance and susceptance, the
    // spreading's reactance.
    std::vector<double> shuntConductance_, shuntSusceptance_, seriesReactance_;
    double seriesResistance_ = 0;
};

// The VRM's and the plane's admittance at omega in real arithmetic:
// G = R / (R^2 + X^2) + w C tan(delta), B = -X / (R^2 + X^2) + w C, X = w L_vrm.
struct ShuntTerms {
    double conductance = 0, susceptance = 0;
};
ShuntTerms shuntTerms(const NetCircuit& circuit, double omega);

// The squared magnitudes of the load's impedance from the branches'
// admittance, as BoardCurve::squaredMagnitudes describes; the AVX2 one where
// the processor has it.
struct LoadTerms {
    const double* conductance;
    const double* susceptance;
    const double* shuntConductance;
    const double* shuntSusceptance;
    const double* seriesReactance;
    double seriesResistance;
};
void loadSquaredMagnitudesPortable(const LoadTerms& terms, int points, double* magnitudes);
#if defined(__x86_64__) || defined(__i386__)
void loadSquaredMagnitudesAvx2(const LoadTerms& terms, int points, double* magnitudes);
#endif
void loadSquaredMagnitudes(const LoadTerms& terms, int points, double* magnitudes);

// Into peaks: the list's points that are local maxima of `magnitudes` (above the point
// before, not below the point after), the first and last points excepted,
// from `first` to `last` inclusive.
void localMaxima(const double* magnitudes, int first, int last, std::vector<int>& peaks);

// Steps of every search; a peak of a single resonance is found by the first.
inline constexpr int refinementSteps = 8;

} // namespace bypass
