#include "sweep.h"

#include <array>
#include <cmath>
#include <memory>

namespace bypass {

namespace {

constexpr double twoPi = 2 * pi;

// Exact powers of ten for the decade multipliers and the start frequency.
double powerOfTen(int exponent) {
    static constexpr std::array<double, 11> powers = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                                      1e6, 1e7, 1e8, 1e9, 1e10};
    return powers.at(static_cast<size_t>(exponent));
}

// The bank's values as contiguous columns, with the squares that every point
// needs worked out once.
struct BankColumns {
    std::vector<double> capacitance, inductance, resistance, count;
    std::vector<double> capacitanceSquared, resistanceSquared;

    BankColumns(const CapacitorBank& bank, double valueCount) {
        const int last = lastBankSlot(valueCount);
        for (int i = 1; i <= last; ++i) {
            capacitance.push_back(bank.capacitance[i]);
            inductance.push_back(bank.inductance[i]);
            resistance.push_back(bank.resistance[i]);
            count.push_back(bank.count[i]);
            capacitanceSquared.push_back(bank.capacitance[i] * bank.capacitance[i]);
            resistanceSquared.push_back(bank.resistance[i] * bank.resistance[i]);
        }
    }
    size_t size() const { return capacitance.size(); }
};

// Susceptance B and conductance G of the bank at `lanes` angular frequencies at
// once. Each lane sums its values in bank order, so every lane gets exactly the
// bits of a one-point evaluation; the lanes only let the processor overlap the
// divisions of neighbouring points.
template <int lanes>
void admittanceLanes(const BankColumns& bank, const double* omega, double* susceptance,
                     double* conductance) {
    double w[lanes], w2[lanes], g[lanes], b[lanes];
    for (int p = 0; p < lanes; ++p) {
        w[p] = omega[p];
        w2[p] = omega[p] * omega[p];
        g[p] = 0;
        b[p] = 0;
    }
    const size_t n = bank.size();
    for (size_t i = 0; i < n; ++i) {
        const double c = bank.capacitance[i];
        const double l = bank.inductance[i];
        const double r = bank.resistance[i];
        const double count = bank.count[i];
        const double c2 = bank.capacitanceSquared[i];
        const double r2 = bank.resistanceSquared[i];
        for (int p = 0; p < lanes; ++p) {
            const double x = 1 - c * (l * w2[p]);
            const double loss = c2 * (r2 * w2[p]);
            const double s = x * x + loss;
            g[p] = g[p] + count * loss / (r * s);
            b[p] = b[p] + count * (x * (c * w[p])) / s;
        }
    }
    for (int p = 0; p < lanes; ++p) {
        susceptance[p] = b[p];
        conductance[p] = g[p];
    }
}

double magnitudeOf(double susceptance, double conductance) {
    return std::pow(susceptance * susceptance + conductance * conductance, -0.5);
}

double phaseOf(double susceptance, double conductance) {
    return std::atan(-susceptance / conductance) * 180 / pi;
}

// Points are evaluated a block at a time, then scanned in order; the block is
// the only per-point storage.
constexpr int blockSize = 4096;
constexpr int laneCount = 4;

struct PointBlock {
    std::array<double, blockSize> multiplier, omega, susceptance, conductance, magnitude;
    int size = 0;
};

// Walks the frequency plan: the multiplier m runs from 10^k in steps of
// 10^k x stepFraction while m <= 10^(k+1), for each decade k; the additions
// accumulate, so where a decade's last point lands follows double rounding.
class FrequencyPlan {
  public:
    explicit FrequencyPlan(const SweepRange& range)
        : decades_(range.endExponent - range.startExponent), stepFraction_(range.stepFraction) {
        startDecade(0);
    }

    bool done() const { return decade_ >= decades_; }
    double multiplier() const { return multiplier_; }
    void advance() {
        multiplier_ += step_;
        if (!(multiplier_ <= decadeEnd_)) {
            startDecade(decade_ + 1);
        }
    }

  private:
    void startDecade(int k) {
        decade_ = k;
        if (k < decades_) {
            multiplier_ = powerOfTen(k);
            step_ = powerOfTen(k) * stepFraction_;
            decadeEnd_ = powerOfTen(k + 1);
        }
    }

    int decades_;
    double stepFraction_;
    int decade_ = 0;
    double multiplier_ = 0, step_ = 0, decadeEnd_ = 0;
};

void fillBlock(FrequencyPlan& plan, double startFrequency, PointBlock& block) {
    block.size = 0;
    while (!plan.done() && block.size < blockSize) {
        const double m = plan.multiplier();
        block.multiplier[block.size] = m;
        block.omega[block.size] = startFrequency * (m * twoPi);
        ++block.size;
        plan.advance();
    }
}

void evaluateBlock(const BankColumns& bank, PointBlock& block) {
    int p = 0;
    for (; p + laneCount <= block.size; p += laneCount) {
        admittanceLanes<laneCount>(bank, &block.omega[p], &block.susceptance[p],
                                   &block.conductance[p]);
    }
    for (; p < block.size; ++p) {
        admittanceLanes<1>(bank, &block.omega[p], &block.susceptance[p], &block.conductance[p]);
    }
    for (int q = 0; q < block.size; ++q) {
        block.magnitude[q] = magnitudeOf(block.susceptance[q], block.conductance[q]);
    }
}

// The turning-point search: a point is a turning point when the direction of
// the magnitude changes after it.
class TurningPointScan {
  public:
    TurningPointScan(double startFrequency, SweepOutlets& outlets)
        : startFrequency_(startFrequency), outlets_(outlets) {}

    void point(double multiplier, double magnitude, double susceptance, double conductance) {
        const double frequency = startFrequency_ * multiplier;
        bool rising = magnitude > previousMagnitude_;
        if (firstPoint_) {
            outlets_.curveStart(frequency, magnitude);
            firstPoint_ = false;
            // There is no point before the first to be a turning point, however
            // large the first magnitude is.
            rising = false;
        }
        if (rising != previousRising_) {
            TurningPoint turn;
            turn.frequencyMHz = startFrequency_ * previousMultiplier_ / 1e6;
            turn.magnitudeOhms = previousMagnitude_;
            turn.kind = rising ? TurnKind::Min : TurnKind::Max;
            turn.phaseDegrees = phaseOf(previousSusceptance_, previousConductance_);
            outlets_.turningPoint(turn);
        }
        previousRising_ = rising;
        previousMultiplier_ = multiplier;
        previousMagnitude_ = magnitude;
        previousSusceptance_ = susceptance;
        previousConductance_ = conductance;
        outlets_.curvePoint(frequency, magnitude);
    }

    double lastMultiplier() const { return previousMultiplier_; }
    double lastMagnitude() const { return previousMagnitude_; }

  private:
    double startFrequency_;
    SweepOutlets& outlets_;
    bool firstPoint_ = true;
    bool previousRising_ = false;
    double previousMagnitude_ = 10000000;
    double previousMultiplier_ = 0;
    double previousSusceptance_ = 0;
    double previousConductance_ = 0;
};

} // namespace

const char* turnKindText(TurnKind kind) {
    return kind == TurnKind::Min ? "Min" : "Max";
}

BankImpedance bankImpedance(double omega, const CapacitorBank& bank, double valueCount) {
    BankColumns columns(bank, valueCount);
    double susceptance = 0;
    double conductance = 0;
    admittanceLanes<1>(columns, &omega, &susceptance, &conductance);
    return {magnitudeOf(susceptance, conductance), phaseOf(susceptance, conductance)};
}

void sweepImpedance(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                    SweepOutlets& outlets) {
    const BankColumns columns(bank, valueCount);
    const double startFrequency = powerOfTen(range.startExponent);
    FrequencyPlan plan(range);
    TurningPointScan scan(startFrequency, outlets);
    auto block = std::make_unique<PointBlock>();
    while (!plan.done()) {
        fillBlock(plan, startFrequency, *block);
        evaluateBlock(columns, *block);
        for (int p = 0; p < block->size; ++p) {
            scan.point(block->multiplier[p], block->magnitude[p], block->susceptance[p],
                       block->conductance[p]);
        }
    }
    const int decades = range.endExponent - range.startExponent;
    const double pastLast = scan.lastMultiplier() + powerOfTen(decades - 1) * range.stepFraction;
    outlets.curvePoint(startFrequency * pastLast, scan.lastMagnitude());

    std::vector<double> resonances;
    const int last = lastBankSlot(valueCount);
    for (int i = 1; i <= last; ++i) {
        if (bank.count[i] >= 1) {
            resonances.push_back(bank.resonantFrequency[i]);
        }
    }
    outlets.resonanceList(resonances);
}

std::int64_t sweepPointCount(const SweepRange& range) {
    std::int64_t points = 0;
    for (FrequencyPlan plan(range); !plan.done(); plan.advance()) {
        ++points;
    }
    return points;
}

} // namespace bypass
