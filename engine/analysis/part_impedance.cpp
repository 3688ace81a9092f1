/*
 * Walks the data point by point and turns each parameter value into an impedance in ohms. One-port
 * values convert directly, while two-port values first pass through transmission to become S21,
 * which the connection's formula then turns into the part's impedance. Points at 0 Hz are dropped,
 * so output indices can differ from the data's. Anything not finite ends the walk with a result
 * holding only an error.
 */
#include "engine/analysis/part_impedance.h"

#include "engine/numbers/number_text.h"

#include <cmath>

namespace bypass {

namespace {

using Complex = std::complex<double>;

bool isFinite(Complex value) {
    return std::isfinite(value.real()) && std::isfinite(value.imag());
}

std::string hertz(double frequency) {
    return shortestPlainNumberText(frequency) + " Hz";
}

// S21 of a two-port from normalised Z or Y parameters (S = (z - 1)(z + 1)^-1,
// S = (1 - y)(1 + y)^-1). Not finite when the matrix cannot be inverted.
Complex transmission(const TouchstoneData& data, size_t point) {
    const Complex n11 = data.value(point, 1, 1), n21 = data.value(point, 2, 1),
                  n12 = data.value(point, 1, 2), n22 = data.value(point, 2, 2);
    switch (data.options.parameter) {
    case TouchstoneParameter::S:
        return n21;
    case TouchstoneParameter::Z:
        // Z and Y values count as already divided by the reference, so no resistance appears here.
        // A denominator of 0 yields a value that is not finite, which partImpedance tests for.
        return 2.0 * n21 / ((n11 + 1.0) * (n22 + 1.0) - n12 * n21);
    case TouchstoneParameter::Y:
        return -2.0 * n21 / ((1.0 + n11) * (1.0 + n22) - n12 * n21);
    }
    return n21;
}

} // namespace

PartImpedance partImpedance(const TouchstoneData& data, TwoPortConnection connection) {
    PartImpedance part;
    const double r = data.options.referenceResistance;
    part.frequencies.reserve(data.pointCount());
    part.impedances.reserve(data.pointCount());
    for (size_t i = 0; i < data.pointCount(); ++i) {
        // A capacitor is an open circuit at 0 Hz: the point says nothing of
        // its R, L or C (and the fit leaves 0 Hz out in any case).
        if (data.frequencies[i] == 0) {
            continue;
        }
        Complex z;
        // This reason survives only for one-port Z data, where no division takes place.
        const char* why = "it is too large";
        if (data.ports == 1) {
            const Complex n = data.value(i, 1, 1);
            switch (data.options.parameter) {
            case TouchstoneParameter::Z:
                z = n * r;
                break;
            case TouchstoneParameter::Y:
                z = r / n;
                why = "the admittance is 0";
                break;
            case TouchstoneParameter::S:
                z = r * (1.0 + n) / (1.0 - n);
                why = "S11 is 1, an open circuit";
                break;
            }
        } else {
            const Complex s21 = transmission(data, i);
            if (!isFinite(s21)) {
                // A fresh object is returned, so the points gathered so far don't leak out beside
                // the error.
                PartImpedance refused;
                refused.error =
                    "at " + hertz(data.frequencies[i]) + " the two-port parameters give no S21";
                return refused;
            }
            if (connection == TwoPortConnection::ShuntThrough) {
                // With R = 50 and S21 = 0.5 this gives 25 x 0.5 / 0.5 = 25 ohm; the series formula
                // below gives 100 x 0.5 / 0.5 = 100 ohm.
                z = (r / 2) * s21 / (1.0 - s21);
                why = "S21 is 1, so the shunt part is an open circuit";
            } else {
                z = 2 * r * (1.0 - s21) / s21;
                why = "S21 is 0, so the series part is an open circuit";
            }
        }
        // One test after the division covers zero denominators and overflow alike.
        if (!isFinite(z)) {
            PartImpedance refused;
            refused.error =
                "at " + hertz(data.frequencies[i]) + " the impedance cannot be computed: " + why;
            return refused;
        }
        part.frequencies.push_back(data.frequencies[i]);
        part.impedances.push_back(z);
    }
    return part;
}

} // namespace bypass
