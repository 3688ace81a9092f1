// Drawn curves of known banks for the readout, report and export tests, with
// the turning points their sweeps really find.
#pragma once

#include "engine/bank/internal_bank.h"
#include "engine/bank/resonance.h"
#include "engine/sweep/sweep.h"
#include "graph/drawn_curve.h"
#include "tests/engine/completed_runs.h"

#include <complex>
#include <string>
#include <utility>
#include <vector>

namespace bypass::graph_test {

struct SeriesRlc {
    double count, capacitanceFarads, inductanceHenries, resistanceOhms;
};

// count identical R-L-C branches in parallel: Z = (R + j(wL - 1/(wC))) / count,
// in extended precision, as the reference the engine is held to.
inline std::complex<long double> seriesRlcImpedance(const SeriesRlc& c, long double hertz) {
    const long double w = hertz * (2 * static_cast<long double>(pi));
    return std::complex<long double>(c.resistanceOhms,
                                     w * c.inductanceHenries - 1 / (w * c.capacitanceFarads)) /
           static_cast<long double>(c.count);
}

// The turning points a sweep of the range finds for the bank.
inline std::vector<TurningPoint> sweptTurningPoints(const CapacitorBank& bank, double valueCount,
                                                    const SweepRange& range) {
    struct Turns : SweepOutlets {
        std::vector<TurningPoint> found;
        void curveStart(double, double) override {}
        void curvePoint(double, double) override {}
        void turningPoint(const TurningPoint& point) override { found.push_back(point); }
        void resonanceList(const std::vector<double>&) override {}
    } turns;
    sweepImpedance(bank, valueCount, range, turns);
    return turns.found;
}

inline RunInputs listRunInputs(const std::string& listFile, const std::string& report,
                               int startExponent, int endExponent) {
    RunInputs inputs;
    inputs.programVersion = "0.1";
    inputs.mode = RunMode::ListFile;
    inputs.listFileName = listFile;
    inputs.reportFileName = report;
    inputs.startExponent = startExponent;
    inputs.endExponent = endExponent;
    inputs.selectedStepFraction = 0.0001;
    inputs.sweepStepFraction = 0.0001;
    return inputs;
}

using testing_support::completedRun;

// A list-file run of one bank entry per capacitor, swept for its turning
// points, drawn as curve curveNumber.
inline DrawnCurve curveOf(const std::vector<SeriesRlc>& capacitors, int curveNumber,
                          const std::string& report, int startExponent = 6, int endExponent = 9) {
    CapacitorBank bank;
    int slot = 0;
    for (const SeriesRlc& c : capacitors) {
        ++slot;
        bank.count[slot] = c.count;
        bank.capacitance[slot] = c.capacitanceFarads;
        bank.inductance[slot] = c.inductanceHenries;
        bank.resistance[slot] = c.resistanceOhms;
        bank.resonantFrequency[slot] =
            resonantFrequencyOf(c.capacitanceFarads, c.inductanceHenries);
    }
    const RunInputs inputs = listRunInputs("parts.txt", report, startExponent, endExponent);
    const double valueCount = slot;
    return drawnCurve(
        completedRun(inputs, bank, valueCount,
                     sweptTurningPoints(bank, valueCount,
                                        {startExponent, endExponent, inputs.sweepStepFraction})),
        curveNumber);
}

// 3 x (0.1 uF, 10 nH, 0.02 ohm): one Min, at the self-resonance near 5.03 MHz.
inline const SeriesRlc oneCapacitor{3, 1e-7, 1e-8, 0.02};

} // namespace bypass::graph_test
