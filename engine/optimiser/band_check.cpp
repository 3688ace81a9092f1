#include "engine/optimiser/band_check.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bypass {

namespace {

// Golden-section steps for a local maximum: the bracket shrinks to 0.618^60
// (about 3e-13) of a grid step.
constexpr int refineSteps = 60;
// Evaluations the proof of one bank may take beyond the grid before it gives
// up and the bank is not accepted.
constexpr long long proofBudget = 400000;
// A stretch narrower than this (relative) that is still not proven is
// given up on.
constexpr double narrowestStretch = 1e-12;

double reactance(double omega, double inductance, double capacitance) {
    return omega * inductance - 1 / (omega * capacitance);
}

// How far one branch R + jX(w), X rising in w, can move in admittance from
// its value at wm anywhere in [wa, wb]: |1/z(w) - 1/z(wm)| = |X(w) - X(wm)| /
// (|z(w)| |z(wm)|), with |X(w) - X(wm)| at most the larger end's distance and
// |z(w)| at least sqrt(R^2 + (the smallest |X| in the stretch)^2).
double branchSwing(double r, double xa, double xm, double xb) {
    const double spread = std::max(xm - xa, xb - xm);
    const double xLeast = (xa <= 0 && xb >= 0) ? 0 : std::min(std::abs(xa), std::abs(xb));
    const double zLeast = std::sqrt(r * r + xLeast * xLeast);
    const double zMiddle = std::sqrt(r * r + xm * xm);
    if (!(zLeast > 0)) {
        return std::numeric_limits<double>::infinity();
    }
    return spread / (zLeast * zMiddle);
}

} // namespace

BandChecker::BandChecker(const OptimiseModel& model, int gridPointsPerDecade) : model_(model) {
    for (double hertz : bandGrid(model, gridPointsPerDecade)) {
        grid_.add(model, hertz);
    }
}

double BandChecker::ratio(const std::vector<int>& counts, double hertz) const {
    const FrequencySample sample = sampleAt(model_, hertz);
    Complex y = sample.shunt;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0) {
            y += static_cast<double>(counts[i]) *
                 candidateAdmittance(model_.candidates[i], sample.omega);
        }
    }
    return ratioOfAdmittance(model_, sample, y);
}

double BandChecker::gridWorst(const std::vector<int>& counts, double stopAbove) const {
    double worst = 0;
    for (size_t s = 0; s < grid_.size(); ++s) {
        const double r = ratioAt(model_, grid_.samples[s], grid_.row(s), counts);
        if (!(r <= stopAbove)) {
            return std::isnan(r) ? std::numeric_limits<double>::infinity() : r;
        }
        worst = std::max(worst, r);
    }
    return worst;
}

double BandChecker::refineMaximum(const std::vector<int>& counts, double fromHz, double toHz,
                                  double& atHz) const {
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = std::log(fromHz), b = std::log(toHz);
    double c = b - golden * (b - a), d = a + golden * (b - a);
    double rc = ratio(counts, std::exp(c)), rd = ratio(counts, std::exp(d));
    for (int step = 0; step < refineSteps; ++step) {
        if (rc >= rd) {
            b = d;
            d = c;
            rd = rc;
            c = b - golden * (b - a);
            rc = ratio(counts, std::exp(c));
        } else {
            a = c;
            c = d;
            rc = rd;
            d = a + golden * (b - a);
            rd = ratio(counts, std::exp(d));
        }
    }
    atHz = std::exp(rc >= rd ? c : d);
    return std::max(rc, rd);
}

bool BandChecker::proveStretch(const std::vector<int>& counts, Stretch first, BandVerdict& verdict,
                               long long& budget) const {
    const NetCircuit& circuit = model_.circuit;
    std::vector<Stretch> open{first};
    while (!open.empty()) {
        const Stretch stretch = open.back();
        open.pop_back();
        const double middleHz = std::sqrt(stretch.fromHz * stretch.toHz);
        const double wa = omegaOf(stretch.fromHz), wb = omegaOf(stretch.toHz);
        const double wm = omegaOf(middleHz);
        const double reach = std::max(wm - wa, wb - wm);
        const FrequencySample sample = sampleAt(model_, middleHz);
        // Y at the middle, and how far Y can move from it inside the stretch.
        Complex y = sample.shunt;
        double swing = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            if (counts[i] == 0) {
                continue;
            }
            const Candidate& part = model_.candidates[i];
            const double n = counts[i];
            y += n * candidateAdmittance(part, wm);
            swing +=
                n * branchSwing(part.resistance, reactance(wa, part.inductance, part.capacitance),
                                reactance(wm, part.inductance, part.capacitance),
                                reactance(wb, part.inductance, part.capacitance));
        }
        if (circuit.vrm) {
            const double l = circuit.vrm->inductanceHenries;
            swing += branchSwing(circuit.vrm->resistanceOhms, wa * l, wm * l, wb * l);
        }
        if (circuit.plane) {
            const double tangent = circuit.plane->lossTangent;
            swing += circuit.plane->capacitanceFarads * std::sqrt(1 + tangent * tangent) * reach;
        }
        const double middleRatio = ratioOfAdmittance(model_, sample, y);
        --budget;
        if (middleRatio > verdict.worstRatio) {
            verdict.worstRatio = middleRatio;
            verdict.worstHz = middleHz;
        }
        if (middleRatio > 1) {
            verdict.violationHz = middleHz;
            return false;
        }
        // |Z(w)| <= |Z(wm)| + L_spread |w - wm| + |1/Y(w) - 1/Y(wm)|, and
        // |1/Y(w) - 1/Y(wm)| = |Y(wm) - Y(w)| / (|Y(w)| |Y(wm)|)
        //                   <= swing / ((|Y(wm)| - swing) |Y(wm)|).
        // The target is monotone inside a stretch (the grid holds the mask's
        // corners), so its least value is at one end.
        const double ym = std::abs(y);
        const double targetLeast =
            std::min(model_.target.at(stretch.fromHz), model_.target.at(stretch.toHz));
        bool proven = false;
        if (ym > swing) {
            double zBound = std::abs(1.0 / y + sample.spreading) + swing / ((ym - swing) * ym);
            if (circuit.spreading) {
                zBound += circuit.spreading->inductanceHenries * reach;
            }
            proven = zBound <= targetLeast;
        }
        if (proven) {
            continue;
        }
        if (budget <= 0 || stretch.toHz / stretch.fromHz - 1 < narrowestStretch) {
            verdict.violationHz = middleHz;
            return false;
        }
        open.push_back({middleHz, stretch.toHz});
        open.push_back({stretch.fromHz, middleHz});
    }
    return true;
}

BandVerdict BandChecker::check(const std::vector<int>& counts) const {
    BandVerdict verdict;
    const size_t points = grid_.size();
    std::vector<double> ratios(points);
    for (size_t s = 0; s < points; ++s) {
        ratios[s] = ratioAt(model_, grid_.samples[s], grid_.row(s), counts);
        if (ratios[s] > verdict.worstRatio || s == 0) {
            verdict.worstRatio = ratios[s];
            verdict.worstHz = grid_.samples[s].hertz;
        }
        if (!(ratios[s] <= 1)) {
            verdict.violationHz = grid_.samples[s].hertz;
            return verdict;
        }
    }
    // Each local maximum of the grid, refined between its neighbours.
    for (size_t s = 0; s < points; ++s) {
        const bool aboveLeft = s == 0 || ratios[s] >= ratios[s - 1];
        const bool aboveRight = s + 1 == points || ratios[s] >= ratios[s + 1];
        if (!aboveLeft || !aboveRight || points < 2) {
            continue;
        }
        const double from = grid_.samples[s == 0 ? 0 : s - 1].hertz;
        const double to = grid_.samples[s + 1 == points ? s : s + 1].hertz;
        double atHz = 0;
        const double peak = refineMaximum(counts, from, to, atHz);
        if (peak > verdict.worstRatio) {
            verdict.worstRatio = peak;
            verdict.worstHz = atHz;
        }
        if (!(peak <= 1)) {
            verdict.violationHz = atHz;
            return verdict;
        }
    }
    // Every stretch between grid points proven under the target.
    long long budget = proofBudget;
    for (size_t s = 0; s + 1 < points; ++s) {
        if (!proveStretch(counts, {grid_.samples[s].hertz, grid_.samples[s + 1].hertz}, verdict,
                          budget)) {
            return verdict;
        }
    }
    verdict.meets = true;
    return verdict;
}

} // namespace bypass
