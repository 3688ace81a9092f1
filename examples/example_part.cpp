/*
 * Computes a series R-L-C impedance at log-spaced frequencies, turns it into the S-parameters of a
 * shunt part in a 50 ohm line, and perturbs them slightly before formatting them as Touchstone
 * text. The ripple starts from a fixed seed and is drawn in a fixed order, so repeated calls give
 * the same perturbations.
 */
#include "examples/example_part.h"

#include "engine/bank/capacitor_bank.h"
#include "engine/files/touchstone.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace bypass {

namespace {

// Deterministic ripple in -1 .. 1, the same on every machine.
class Ripple {
  public:
    // The upper 53 bits over 2^52 give 0 up to but not including 2, so the result starts at -1 and
    // stays below 1.
    double next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 52) - 1;
    }

  private:
    std::uint64_t state_ = 2024;
};

} // namespace

std::string examplePartTouchstone() {
    const double nominalC = 100e-9, esl = 0.4e-9, esr = 0.015, lossTangent = 0.025;
    const double fixture = 50;
    TouchstoneData data;
    data.ports = 2;
    data.options = {FrequencyUnit::Hz, TouchstoneParameter::S, TouchstoneFormat::RealImaginary,
                    fixture};
    Ripple ripple;
    const int perDecade = 50, points = 240;
    for (int i = 0; i < points; ++i) {
        // The last point, i = 239, lies 4.78 decades up, at about 6.03 GHz.
        const double f = std::round(1e5 * std::pow(10.0, static_cast<double>(i) / perDecade));
        const double omega = 2 * pi * f;
        const double c = nominalC * (1 - 0.012 * std::log10(f / 1e5));
        // At 100 kHz the capacitive reactance is about 15.9 ohm, so the loss term adds about 0.4
        // ohm and far outweighs the 15 mOhm.
        const double r = esr * (1 + 0.25 * std::sqrt(f / 1e9)) + lossTangent / (omega * c);
        const std::complex<double> z(r, omega * esl - 1 / (omega * c));
        // The part across a through line: S21 = 2Z / (2Z + R0), S11 = S21 - 1.
        const std::complex<double> s21 = 2.0 * z / (2.0 * z + fixture);
        const std::complex<double> s11 = s21 - 1.0;
        auto measured = [&ripple](std::complex<double> s) {
            // Gain is drawn before angle, and S11 before S21, so reordering these calls changes
            // the written file.
            const double gain = 1 + 0.003 * ripple.next();
            const double turn = 0.1 * ripple.next() * pi / 180;
            return s * std::polar(gain, turn);
        };
        const std::complex<double> m11 = measured(s11), m21 = measured(s21);
        data.frequencies.push_back(f);
        // N11 N21 N12 N22; the part is symmetric.
        data.values.insert(data.values.end(), {m11, m21, m21, m11});
    }
    const std::vector<std::string> header = {
        "Example capacitor data made up for bypasscalc: not measured, not from any maker.",
        "Part: 100 nF, 16 V, X7R-like ceramic, 0402 size (1.0 mm x 0.5 mm)",
        "Model: C 100 nF falling 1.2 % a decade, ESL 0.4 nH, ESR 15 mOhm rising with sqrt(f),\n"
        "tan(delta) 0.025, 0.3 % measurement ripple",
        "Fixture: shunt-through, 50 ohm, 0 V DC bias, 25 degC",
        "Written by examples/make_example_part",
        "Frequency (Hz)  S11  S21  S12  S22, each as real and imaginary part",
    };
    return touchstoneText(data, header).text;
}

} // namespace bypass
