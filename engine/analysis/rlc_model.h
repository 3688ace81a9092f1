// The series R-L-C model as the fits see it: parameters ln C, ln L, ln R,
// and a measured point as the fits use it. Shared by the least-squares and
// the minimax fit.
#pragma once

#include <array>
#include <cmath>
#include <vector>

namespace bypass {

struct FitSample {
    double omega;        // rad/s
    double logMagnitude; // ln |Z| of the data
    double phase;        // arg Z of the data, radians
    double normSquared;  // |Z|^2 of the data
};

// ln C, ln L, ln R.
using RlcParameters = std::array<double, 3>;
using Matrix3 = std::array<std::array<double, 3>, 3>;

// ln |Z| of the model at omega, and its gradient in the parameters.
inline double logModelMagnitude(const RlcParameters& p, double omega,
                                std::array<double, 3>* gradient) {
    const double c = std::exp(p[0]), l = std::exp(p[1]), r = std::exp(p[2]);
    const double inductive = omega * l, capacitive = 1 / (omega * c);
    const double x = inductive - capacitive;
    const double square = r * r + x * x;
    if (gradient) {
        (*gradient)[0] = x * capacitive / square;
        (*gradient)[1] = x * inductive / square;
        (*gradient)[2] = r * r / square;
    }
    return 0.5 * std::log(square);
}

// Solves the 3 x 3 system a x = b by elimination with partial pivoting;
// false when it has no finite solution.
bool solve3(Matrix3 a, std::array<double, 3> b, std::array<double, 3>& x);

} // namespace bypass
