// A bank against its target impedance: the frequency bands where |Z| exceeds
// the target, each with its worst point, found point by point as the curve
// goes by, without keeping the points.
#pragma once

#include "engine/sweep/sweep.h"

#include <string>
#include <string_view>
#include <vector>

namespace bypass {

struct ComplianceBand {
    double fromHz = 0; // first point above the target
    double toHz = 0;   // last point above the target
    double worstFrequencyHz = 0;
    double worstMagnitudeOhms = 0;
    double worstMarginDb = 0; // 20 log10(|Z| / target), above 0
};

struct ComplianceResult {
    double targetOhms = 0;
    double fromHz = 0; // the range checked
    double toHz = 0;
    long long pointsChecked = 0;
    std::vector<ComplianceBand> bands; // in increasing frequency

    bool meetsTarget() const { return pointsChecked > 0 && bands.empty(); }
};

// Fed with the curve's points in increasing frequency; points outside the
// range from fromHz to toHz are left out. A point exceeds the target when its
// |Z| is above it; a band's worst point is the first of its highest |Z|. The
// target must be above 0.
class TargetCompliance {
  public:
    TargetCompliance(double targetOhms, double fromHz, double toHz);

    void add(double frequencyHz, double magnitudeOhms);
    // The bands so far, a band still open ending at the last point.
    ComplianceResult result() const;

  private:
    ComplianceResult result_;
    bool inBand_ = false;
    ComplianceBand band_;
};

// The compliance of a sweep over `range`, 10^startExponent to 10^endExponent
// Hz, taken from its curve points. The extra point the sweep hands out one
// step past its last point lies beyond the range and is left out.
class TargetComplianceOutlet : public SweepOutlets {
  public:
    TargetComplianceOutlet(double targetOhms, const SweepRange& range);

    void curveStart(double, double) override {} // the first point comes as a curve point too
    void curvePoint(double frequencyHz, double magnitudeOhms) override;
    void curvePoints(const double* frequenciesHz, const double* magnitudesOhms, int count) override;
    void turningPoint(const TurningPoint&) override {}
    void resonanceList(const std::vector<double>&) override {}

    ComplianceResult result() const { return compliance_.result(); }

  private:
    TargetCompliance compliance_;
};

struct TargetImpedance {
    double ohms = 0;
    std::string error; // empty when ohms is usable
};

inline constexpr double maximumTargetImpedanceOhms = 1e6;

// A target impedance typed as an option value: a number above 0 and at most
// 10^6 ohms; anything else is refused with a message saying what is wrong.
TargetImpedance parseTargetImpedance(std::string_view text);

// One line per band, "Exceeds the target of 0.1 ohm from 1 to 2.51189 MHz,
// worst 3.16228 ohm (+30.00 dB) at 1 MHz", or the one line "Meets the target
// of 0.1 ohm from 1 to 1000 MHz". Each line ends with "\n".
std::string complianceText(const ComplianceResult& result);

} // namespace bypass
