#include "sweep.h"

#include "admittance_kernel.h"
#include "worker_pool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>

namespace bypass {

namespace {

constexpr double twoPi = 2 * pi;

std::atomic<bool> sweepOnAllCores{true};

// Exact powers of ten for the decade multipliers and the start frequency.
double powerOfTen(int exponent) {
    static constexpr std::array<double, 11> powers = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5,
                                                      1e6, 1e7, 1e8, 1e9, 1e10};
    return powers.at(static_cast<size_t>(exponent));
}

double magnitudeOf(double susceptance, double conductance) {
    return std::pow(susceptance * susceptance + conductance * conductance, -0.5);
}

double phaseOf(double susceptance, double conductance) {
    return std::atan(-susceptance / conductance) * 180 / pi;
}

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

// A block of consecutive points: the only storage the sweep has per point.
// The arrays are left uninitialised: every point is written before it is read.
struct PointBlock {
    explicit PointBlock(int capacity)
        : capacity_(capacity), storage_(new double[static_cast<size_t>(capacity) * 6]) {}

    int capacity() const { return capacity_; }
    double* multiplier() { return array(0); }
    double* frequency() { return array(1); }
    double* omega() { return array(2); }
    double* susceptance() { return array(3); }
    double* conductance() { return array(4); }
    double* magnitude() { return array(5); }

    int size = 0;

  private:
    double* array(int index) { return storage_.get() + static_cast<size_t>(index) * capacity_; }

    int capacity_;
    std::unique_ptr<double[]> storage_;
};

void fillBlock(FrequencyPlan& plan, double startFrequency, PointBlock& block) {
    block.size = 0;
    const int capacity = block.capacity();
    while (!plan.done() && block.size < capacity) {
        const double m = plan.multiplier();
        block.multiplier()[block.size] = m;
        block.frequency()[block.size] = startFrequency * m;
        block.omega()[block.size] = startFrequency * (m * twoPi);
        ++block.size;
        plan.advance();
    }
}

void evaluatePoints(AdmittanceKernel kernel, const BankColumns& bank, PointBlock& block, int first,
                    int count) {
    kernel(bank, block.omega() + first, count, block.susceptance() + first,
           block.conductance() + first);
    for (int p = first; p < first + count; ++p) {
        block.magnitude()[p] = magnitudeOf(block.susceptance()[p], block.conductance()[p]);
    }
}

// Evaluates blocks either on the calling thread or, split into tasks, on the
// shared worker pool while the caller scans the previous block.
class BlockEvaluator {
  public:
    BlockEvaluator(const BankColumns& bank, bool allCores, std::int64_t totalPoints)
        : bank_(bank), kernel_(bestAdmittanceKernel()),
          pool_(allCores && WorkerPool::shared().size() > 1 ? &WorkerPool::shared() : nullptr) {
        // About a quarter of a million branch evaluations per task: large enough
        // to make handing it out cheap, small enough to share out evenly. Blocks
        // stay small too, so the memory they take is touched again and again
        // rather than fresh for every block.
        const size_t values = std::max<size_t>(1, bank.size());
        pointsPerTask_ = static_cast<int>(std::clamp<size_t>(262144 / values, 256, 2048));
        const int tasks = pool_ != nullptr ? 4 * static_cast<int>(pool_->size()) : 1;
        blockPoints_ = static_cast<int>(
            std::min<std::int64_t>(std::min(pointsPerTask_ * tasks, 32768), totalPoints));
    }

    int blockPoints() const { return blockPoints_; }

    void start(PointBlock& block) {
        if (pool_ == nullptr) {
            evaluatePoints(kernel_, bank_, block, 0, block.size);
            return;
        }
        const int tasks = (block.size + pointsPerTask_ - 1) / pointsPerTask_;
        pool_->start(
            [this, &block](int task) {
                const int first = task * pointsPerTask_;
                evaluatePoints(kernel_, bank_, block, first,
                               std::min(pointsPerTask_, block.size - first));
            },
            tasks);
    }

    void finish() {
        if (pool_ != nullptr) {
            pool_->wait();
        }
    }

  private:
    const BankColumns& bank_;
    AdmittanceKernel kernel_;
    WorkerPool* pool_;
    int pointsPerTask_ = 512;
    int blockPoints_ = 512;
};

// The turning-point search: a point is a turning point when the direction of
// the magnitude changes after it. Curve points go out a run at a time, each run
// ending where a turning point is handed out, so the outlets see the same
// order as one point at a time.
class TurningPointScan {
  public:
    TurningPointScan(double startFrequency, SweepOutlets& outlets)
        : startFrequency_(startFrequency), outlets_(outlets) {}

    void scan(PointBlock& block) {
        const double* frequency = block.frequency();
        const double* magnitudes = block.magnitude();
        int pending = 0; // first point not yet handed to the curve outlet
        for (int p = 0; p < block.size; ++p) {
            const double magnitude = magnitudes[p];
            bool rising = magnitude > previousMagnitude_;
            if (firstPoint_) {
                outlets_.curveStart(frequency[p], magnitude);
                firstPoint_ = false;
                // There is no point before the first to be a turning point,
                // however large the first magnitude is.
                rising = false;
            }
            if (rising != previousRising_) {
                outlets_.curvePoints(frequency + pending, magnitudes + pending, p - pending);
                pending = p;
                TurningPoint turn;
                turn.frequencyMHz = startFrequency_ * previousMultiplier_ / 1e6;
                turn.magnitudeOhms = previousMagnitude_;
                turn.kind = rising ? TurnKind::Min : TurnKind::Max;
                turn.phaseDegrees = phaseOf(previousSusceptance_, previousConductance_);
                outlets_.turningPoint(turn);
            }
            previousRising_ = rising;
            previousMultiplier_ = block.multiplier()[p];
            previousMagnitude_ = magnitude;
            previousSusceptance_ = block.susceptance()[p];
            previousConductance_ = block.conductance()[p];
        }
        outlets_.curvePoints(frequency + pending, magnitudes + pending, block.size - pending);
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

void setSweepOnAllCores(bool allCores) {
    sweepOnAllCores = allCores;
}

BankImpedance bankImpedance(double omega, const CapacitorBank& bank, double valueCount) {
    BankColumns columns(bank, valueCount);
    double susceptance = 0;
    double conductance = 0;
    admittancePortable(columns, &omega, 1, &susceptance, &conductance);
    return {magnitudeOf(susceptance, conductance), phaseOf(susceptance, conductance)};
}

bool sweepImpedance(const CapacitorBank& bank, double valueCount, const SweepRange& range,
                    SweepOutlets& outlets) {
    const BankColumns columns(bank, valueCount);
    const double startFrequency = powerOfTen(range.startExponent);
    const std::int64_t totalPoints = sweepPointCount(range);
    FrequencyPlan plan(range);
    TurningPointScan scan(startFrequency, outlets);
    BlockEvaluator evaluator(columns, sweepOnAllCores, totalPoints);

    // Two blocks: the workers evaluate one while this thread scans the other.
    PointBlock first(evaluator.blockPoints());
    PointBlock second(evaluator.blockPoints());
    PointBlock* current = &first;
    PointBlock* next = &second;
    fillBlock(plan, startFrequency, *current);
    evaluator.start(*current);
    std::int64_t pointsDone = 0;
    while (current->size > 0) {
        evaluator.finish();
        next->size = 0;
        if (!plan.done()) {
            fillBlock(plan, startFrequency, *next);
            evaluator.start(*next);
        }
        scan.scan(*current);
        pointsDone += current->size;
        if (!outlets.keepGoing(pointsDone, totalPoints)) {
            evaluator.finish();
            return false;
        }
        std::swap(current, next);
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
    return true;
}

std::int64_t sweepPointCount(const SweepRange& range) {
    std::int64_t points = 0;
    for (FrequencyPlan plan(range); !plan.done(); plan.advance()) {
        ++points;
    }
    return points;
}

} // namespace bypass
