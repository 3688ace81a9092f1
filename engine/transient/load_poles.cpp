/*
 * Rewrites the impedance a load sees as a series inductance and resistance plus a sum of residue /
 * (s - pole). shuntTerms gathers everything at the load's node into one admittance Y(s), whose own
 * poles are known in closed form. The poles of 1 / Y are the zeros of Y: aberthRoots searches for
 * them from points beside Y's poles, and conjugateSymmetric tidies them into exact pairs.
 * loadPoles then takes the residues from shuntSlope and hands out the expansion only after
 * comparing it with the circuit's direct impedance.
 */
#include "engine/transient/load_poles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace bypass {

namespace {

using Complex = std::complex<double>;

// The roots of s^2 + a s + b, without the cancellation of the schoolbook form.
std::pair<Complex, Complex> quadraticRoots(double a, double b) {
    const double half = a / 2;
    const double discriminant = half * half - b;
    if (discriminant < 0) {
        const double imaginary = std::sqrt(-discriminant);
        return {Complex(-half, imaginary), Complex(-half, -imaginary)};
    }
    const double root = std::sqrt(discriminant);
    // The sign is chosen so that half and root add up, and the other root follows from the product
    // b. For a = 1e9, b = 1 both half and root round to 5e8: the roots come out as -1e9 and -1e-9,
    // where subtracting would give 0 for the second.
    const double larger = half >= 0 ? -(half + root) : -(half - root);
    // Only a = b = 0 leads here; the division by larger below would be 0 / 0.
    if (larger == 0) {
        return {Complex(0, 0), Complex(0, 0)};
    }
    return {Complex(larger, 0), Complex(b / larger, 0)};
}

// The branch's quadratic (s - q1)(s - q2), in the factored form that keeps
// its accuracy near its own roots.
Complex resonantDenominator(const ShuntTerms::Resonant& term, Complex s) {
    const auto [first, second] = quadraticRoots(term.damping, term.square);
    return (s - first) * (s - second);
}

// Every pole of Y(s): the zeros of its denominator.
std::vector<Complex> shuntPoles(const ShuntTerms& terms) {
    std::vector<Complex> poles;
    for (const auto& term : terms.inductive) {
        poles.emplace_back(-term.corner, 0);
    }
    for (const auto& term : terms.lossy) {
        poles.emplace_back(-term.corner, 0);
    }
    for (const auto& term : terms.resonant) {
        const auto [first, second] = quadraticRoots(term.damping, term.square);
        poles.push_back(first);
        poles.push_back(second);
    }
    return poles;
}

// Starting points beside each pole of Y: its zeros lie between them along the
// frequency axis. Conjugate poles get conjugate starting points.
std::vector<Complex> startingPoints(const std::vector<Complex>& poles, size_t count,
                                    const ShuntTerms& terms, double inductiveWeight) {
    std::vector<Complex> points;
    points.reserve(count);
    int alternate = 0;
    for (const Complex& pole : poles) {
        // The floor of 1 gives a pole at 0, as from a regulator without resistance, an offset too.
        // A start exactly on a pole would make 1 / (z - pole) infinite in the iteration.
        const double size = std::max(std::abs(pole), 1.0);
        Complex offset(-0.03 * size, 0.07 * size);
        if (pole.imag() < 0) {
            offset = std::conj(offset);
        } else if (pole.imag() == 0 && (alternate++ % 2) == 1) {
            offset = std::conj(offset);
        }
        points.push_back(pole + offset);
    }
    // One more zero than poles is asked for only when the node has capacitance, so the divisions
    // by it below are defined.
    if (count > points.size()) {
        // The node's capacitance against the branches' inductance: the last
        // resonance at high frequency.
        const double omega = inductiveWeight > 0 ? std::sqrt(inductiveWeight / terms.capacitance)
                                                 : (terms.conductance + 1) / terms.capacitance;
        points.emplace_back(-0.05 * omega, 1.03 * omega);
    }
    // A net with nothing but inductive behaviour at high frequency has one zero fewer than poles;
    // the start farthest from the origin is given up.
    if (count < points.size()) {
        std::sort(points.begin(), points.end(),
                  [](Complex x, Complex y) { return std::abs(x) < std::abs(y); });
        points.resize(count);
    }
    return points;
}

// The roots of N(s) = Y(s) x prod (s - q_j) by Aberth's simultaneous
// iteration. Returns false when it does not converge.
bool aberthRoots(const ShuntTerms& terms, const std::vector<Complex>& shuntPoleList,
                 std::vector<Complex>& roots) {
    const size_t count = roots.size();
    // A settled root is no longer moved, but it goes on repelling the others.
    std::vector<bool> settled(count, false);
    constexpr int maximumSteps = 2000;
    for (int step = 0; step < maximumSteps; ++step) {
        bool allSettled = true;
        for (size_t k = 0; k < count; ++k) {
            if (settled[k]) {
                continue;
            }
            const Complex z = roots[k];
            const Complex value = shuntValue(terms, z);
            // The estimate sits exactly on a zero; dividing the slope by this value would fail.
            if (value == Complex(0, 0)) {
                settled[k] = true;
                continue;
            }
            // N'/N is Y'/Y plus the sum of 1 / (z - q_j), so the Newton step for N needs neither
            // its coefficients nor the product, whose size could overflow with many poles at high
            // frequencies.
            Complex logarithmicSlope = shuntSlope(terms, z) / value;
            for (const Complex& pole : shuntPoleList) {
                logarithmicSlope += 1.0 / (z - pole);
            }
            const Complex newton = 1.0 / logarithmicSlope;
            // The other estimates push this one away, which keeps two of them from running into
            // the same zero. Roots are updated in place, so later ones already see the new
            // positions.
            Complex repulsion(0, 0);
            for (size_t j = 0; j < count; ++j) {
                if (j != k) {
                    repulsion += 1.0 / (z - roots[j]);
                }
            }
            const Complex correction = newton / (1.0 - newton * repulsion);
            if (!std::isfinite(correction.real()) || !std::isfinite(correction.imag())) {
                return false;
            }
            roots[k] = z - correction;
            // The step is measured against the root's own size, because the poles of one net can
            // lie many decades apart.
            if (std::abs(correction) <= 1e-15 * std::abs(roots[k])) {
                settled[k] = true;
            } else {
                allSettled = false;
            }
        }
        if (allSettled) {
            return true;
        }
    }
    return false;
}

// Y is real on the real axis, so its zeros are real or come in conjugate
// pairs; the iteration gives them so up to rounding. Each pair is made
// exactly conjugate and each nearly real zero real, which lets the time
// domain sum one term per pair.
std::vector<Complex> conjugateSymmetric(std::vector<Complex> roots) {
    std::vector<Complex> symmetric;
    std::vector<bool> used(roots.size(), false);
    for (size_t i = 0; i < roots.size(); ++i) {
        if (used[i]) {
            continue;
        }
        used[i] = true;
        const Complex root = roots[i];
        // The threshold is relative, and <= also accepts a root at exactly 0 as real.
        if (std::abs(root.imag()) <= 1e-9 * std::abs(root)) {
            symmetric.emplace_back(root.real(), 0);
            continue;
        }
        size_t partner = roots.size();
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t j = i + 1; j < roots.size(); ++j) {
            const double distance = std::abs(roots[j] - std::conj(root));
            if (!used[j] && distance < nearest) {
                nearest = distance;
                partner = j;
            }
        }
        // An empty list differs in length from the expected number of zeros, and loadPoles reports
        // that as a failure.
        if (partner == roots.size() || nearest > 1e-6 * std::abs(root)) {
            return {}; // no partner: the iteration went wrong
        }
        used[partner] = true;
        const Complex upper = root.imag() > 0 ? root : std::conj(root);
        const Complex other =
            roots[partner].imag() > 0 ? roots[partner] : std::conj(roots[partner]);
        // Both roots were brought to the upper half plane, so their mean shares out the rounding
        // error. The upper one is stored first, directly followed by its conjugate.
        const Complex mean = (upper + other) / 2.0;
        symmetric.push_back(mean);
        symmetric.push_back(std::conj(mean));
    }
    return symmetric;
}

} // namespace

ShuntTerms shuntTerms(const NetCircuit& circuit) {
    ShuntTerms terms;
    if (circuit.vrm) {
        const double r = circuit.vrm->resistanceOhms;
        const double l = circuit.vrm->inductanceHenries;
        if (l != 0) {
            // 1 / (r + s l) written as weight / (s + corner). A regulator with neither r nor l
            // adds nothing here; loadPoles deals with that short before calling.
            terms.inductive.push_back({1 / l, r / l});
        } else if (r != 0) {
            terms.conductance += 1 / r;
        }
    }
    if (circuit.plane) {
        terms.capacitance += circuit.plane->capacitanceFarads;
    }
    // Branches with the same poles are merged by adding their weights. Kept apart, they would give
    // N a zero right on the shared pole, where Y cannot be evaluated.
    std::map<std::pair<double, double>, size_t> resonantIndex;
    std::map<double, size_t> lossyIndex;
    const CapacitorBank& bank = circuit.effectiveBank;
    const int last = lastBankSlot(circuit.valueCount);
    for (int i = 1; i <= last; ++i) {
        const auto slot = static_cast<size_t>(i);
        const double n = bank.count[slot];
        const double c = bank.capacitance[slot];
        const double l = bank.inductance[slot];
        const double r = bank.resistance[slot];
        if (n == 0 || c == 0) {
            continue; // no branch, or an open one
        }
        if (l != 0) {
            // n equal parts in parallel give weight x s / (s^2 + damping x s + square). Four of
            // 100 nF, 1 nH and 10 milliohm have weight 4e9, damping 1e7 and square 1e16, so they
            // resonate at 1e8 rad/s.
            const ShuntTerms::Resonant term{n / l, r / l, 1 / (l * c)};
            const auto key = std::make_pair(term.damping, term.square);
            const auto found = resonantIndex.find(key);
            if (found == resonantIndex.end()) {
                resonantIndex.emplace(key, terms.resonant.size());
                terms.resonant.push_back(term);
            } else {
                terms.resonant[found->second].weight += term.weight;
            }
        } else if (r != 0) {
            // Without inductance the branch is n / (r + 1 / (s c)), which equals weight x s / (s +
            // corner).
            const ShuntTerms::FirstOrder term{n / r, 1 / (r * c)};
            const auto found = lossyIndex.find(term.corner);
            if (found == lossyIndex.end()) {
                lossyIndex.emplace(term.corner, terms.lossy.size());
                terms.lossy.push_back(term);
            } else {
                terms.lossy[found->second].weight += term.weight;
            }
        } else {
            // An ideal capacitor has no pole of its own, so it joins the plane's capacitance.
            terms.capacitance += n * c;
        }
    }
    return terms;
}

std::complex<double> shuntValue(const ShuntTerms& terms, std::complex<double> s) {
    Complex y = terms.capacitance * s + terms.conductance;
    for (const auto& term : terms.inductive) {
        y += term.weight / (s + term.corner);
    }
    for (const auto& term : terms.lossy) {
        y += term.weight * s / (s + term.corner);
    }
    for (const auto& term : terms.resonant) {
        y += term.weight * s / resonantDenominator(term, s);
    }
    return y;
}

// The derivative of shuntValue, term by term: a change to one has to be made in the other, as both
// the Newton steps and the residues rely on the pair. For a resonant term, s / D has the
// derivative (square - s^2) / D^2.
std::complex<double> shuntSlope(const ShuntTerms& terms, std::complex<double> s) {
    Complex slope(terms.capacitance, 0);
    for (const auto& term : terms.inductive) {
        const Complex d = s + term.corner;
        slope -= term.weight / (d * d);
    }
    for (const auto& term : terms.lossy) {
        const Complex d = s + term.corner;
        slope += term.weight * term.corner / (d * d);
    }
    for (const auto& term : terms.resonant) {
        const Complex d = resonantDenominator(term, s);
        slope += term.weight * (term.square - s * s) / (d * d);
    }
    return slope;
}

std::complex<double> polesImpedance(const LoadPoles& poles, std::complex<double> s) {
    Complex z = poles.seriesInductanceHenries * s + poles.directOhms;
    for (size_t i = 0; i < poles.poles.size(); ++i) {
        z += poles.residues[i] / (s - poles.poles[i]);
    }
    return z;
}

LoadPolesResult loadPoles(const NetCircuit& circuit) {
    LoadPolesResult result;
    LoadPoles expansion;
    const double spreadL = circuit.spreading ? circuit.spreading->inductanceHenries : 0;
    const double spreadR = circuit.spreading ? circuit.spreading->resistanceOhms : 0;
    const double vrmR = circuit.vrm ? circuit.vrm->resistanceOhms : 0;
    expansion.dcOhms = vrmR + spreadR;
    expansion.seriesInductanceHenries = spreadL;
    expansion.directOhms = spreadR;
    // A regulator without resistance and inductance would make Y infinite, which the terms cannot
    // express, so this case is answered before they are built.
    if (circuit.vrm && circuit.vrm->resistanceOhms == 0 && circuit.vrm->inductanceHenries == 0) {
        result.poles = expansion; // the regulator shorts the node: only the spreading remains
        return result;
    }
    const ShuntTerms terms = shuntTerms(circuit);
    const std::vector<Complex> shuntPoleList = shuntPoles(terms);

    double inductiveWeight = 0; // Y ~ inductiveWeight / s at high frequency
    double inductiveDamping = 0;
    for (const auto& term : terms.inductive) {
        inductiveWeight += term.weight;
        inductiveDamping += term.weight * term.corner;
    }
    double lossyConductance = terms.conductance;
    for (const auto& term : terms.lossy) {
        lossyConductance += term.weight;
    }
    for (const auto& term : terms.resonant) {
        inductiveWeight += term.weight;
        inductiveDamping += term.weight * term.damping;
    }
    size_t zeroCount = shuntPoleList.size();
    // How Y behaves at high frequency fixes both the number of its zeros and what remains of 1 / Y
    // outside the pole sum. With capacitance Y grows like s, which adds a zero and leaves no
    // remainder; with a constant conductance the numbers are equal and its inverse remains as a
    // resistance.
    if (terms.capacitance != 0) {
        zeroCount += 1;
    } else if (lossyConductance != 0) {
        expansion.directOhms += 1 / lossyConductance;
    } else if (inductiveWeight != 0) {
        // Y falls off as W / s - D / s^2, so 1 / Y tends to s / W + D / W^2. A lone regulator of 1
        // milliohm and 1 nH has W = 1e9 and D = 1e15, which gives back 1 nH and 1 milliohm with no
        // poles left. A weight other than 0 implies at least one pole, so the count cannot wrap
        // below 0.
        zeroCount -= 1;
        expansion.seriesInductanceHenries += 1 / inductiveWeight;
        expansion.directOhms += inductiveDamping / (inductiveWeight * inductiveWeight);
    } else {
        result.error = "the net has nothing at the load's node";
        return result;
    }

    std::vector<Complex> roots = startingPoints(shuntPoleList, zeroCount, terms, inductiveWeight);
    if (!aberthRoots(terms, shuntPoleList, roots)) {
        result.error = "the poles of the net's impedance could not be found";
        return result;
    }
    roots = conjugateSymmetric(std::move(roots));
    if (roots.size() != zeroCount) {
        result.error = "the poles of the net's impedance could not be found";
        return result;
    }
    expansion.poles = roots;
    expansion.residues.reserve(roots.size());
    for (const Complex& root : roots) {
        // At a simple zero of Y the residue of 1 / Y is 1 / Y'. The lower root of a pair takes the
        // conjugate of the upper one's value, so the two terms add up to a real time response
        // without a rounding remainder.
        const Complex residue = root.imag() >= 0
                                    ? 1.0 / shuntSlope(terms, root)
                                    : std::conj(1.0 / shuntSlope(terms, std::conj(root)));
        expansion.residues.push_back(root.imag() == 0 ? Complex(residue.real(), 0) : residue);
    }

    // The expansion must give back the circuit's impedance along the
    // frequency axis, at the poles' own frequencies and between them.
    std::vector<double> omegas;
    // These are the frequencies near which a misplaced pole shows most; the sweep after them adds
    // 74 points from 1 rad/s up to 1e13 in steps of 1.5.
    for (const Complex& root : roots) {
        omegas.push_back(std::abs(root));
    }
    for (double omega = 1; omega < 1e13; omega *= 1.5) {
        omegas.push_back(omega);
    }
    for (double omega : omegas) {
        const Complex s(0, omega);
        const Complex direct = spreadR + spreadL * s + 1.0 / shuntValue(terms, s);
        const Complex expanded = polesImpedance(expansion, s);
        // The negated comparison also turns NaN into a failure. The absolute 1e-15 ohm keeps the
        // test from becoming impossibly strict where the impedance is close to 0.
        if (!(std::abs(expanded - direct) <= 1e-7 * std::abs(direct) + 1e-15)) {
            result.error = "the poles of the net's impedance could not be found accurately";
            return result;
        }
    }
    result.poles = std::move(expansion);
    return result;
}

} // namespace bypass
