// A run's graph output that also checks the curve against a target impedance
// as it is drawn, so that compliance costs no second sweep. The points reach
// the check as the sweep hands them to the graph: one by one, in bulk, or
// condensed on the sweep's workers, where each piece is checked beside the
// graph's own reduction and the pieces' results are joined in order.
#pragma once

#include "engine/analysis/target_compliance.h"
#include "engine/run/graph_output.h"
#include "engine/sweep/sweep.h"

#include <optional>

namespace bypass {

class ComplianceGraphOutput : public GraphOutput {
  public:
    // Draws through `graph`; checks nothing until checkAgainst.
    explicit ComplianceGraphOutput(GraphOutput& graph) : graph_(graph) {}

    // Checks the curve points within `range` (10^startExponent to
    // 10^endExponent Hz) against the target, which must be above 0.
    void checkAgainst(double targetOhms, const SweepRange& range);

    // The result for the points drawn so far; nothing when nothing is checked.
    std::optional<ComplianceResult> compliance() const;

    void drawgraphframe(int curveNumber, const std::string& outputFileName) override;
    void beginCurve(double frequencyHz, double magnitudeOhms) override;
    void extendCurve(double frequencyHz, double magnitudeOhms) override;
    void extendCurvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                           int count) override;
    std::unique_ptr<CurveReduction> newCurveReduction() override;
    void extendCurvePiece(const CurveReduction& reduction, int piece) override;
    void markResonances(const std::vector<double>& frequenciesHz) override;
    void drawTargetLine(double impedanceOhms) override;
    void keepCopy() override { graph_.keepCopy(); }
    void restoreCopy() override { graph_.restoreCopy(); }

    // What one piece of the curve gives the check, worked out on a worker.
    struct Piece {
        ComplianceResult result;   // the piece's points alone
        bool firstExceeds = false; // its first point within the range is above the target
        bool lastExceeds = false;  // and its last
    };

  private:
    void join(const Piece& piece);

    GraphOutput& graph_;
    std::optional<ComplianceResult> compliance_;
    bool lastExceeds_ = false; // the last point checked was above the target
};

} // namespace bypass
