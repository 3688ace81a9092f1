// The graph operations a run calls. The graph library carries them out on
// the canvases of the graph window and the graph data window; a run with no
// graph hands them to an output that draws nothing.
#pragma once

#include "engine/sweep/sweep.h"

#include <memory>
#include <string>
#include <vector>

namespace bypass {

class GraphOutput {
  public:
    virtual ~GraphOutput() = default;
    virtual void drawgraphframe(int curveNumber, const std::string& outputFileName) = 0;
    virtual void beginCurve(double frequencyHz, double magnitudeOhms) = 0;
    virtual void extendCurve(double frequencyHz, double magnitudeOhms) = 0;
    // Consecutive points of the curve, as extendCurve for each in turn.
    virtual void extendCurvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                                   int count) {
        for (int i = 0; i < count; ++i) {
            extendCurve(frequenciesHz[i], magnitudesOhms[i]);
        }
    }
    // The curve condensed on the sweep's workers (nullptr: not offered), and
    // one piece of it drawn here, in order, as extendCurve for its points.
    virtual std::unique_ptr<CurveReduction> newCurveReduction() { return nullptr; }
    virtual void extendCurvePiece(const CurveReduction& reduction, int piece) {
        (void)reduction;
        (void)piece;
    }
    virtual void markResonances(const std::vector<double>& frequenciesHz) = 0;
    virtual void drawTargetLine(double impedanceOhms) = 0;
    // A copy of everything drawn so far, and putting it back: a run that does
    // not complete leaves the graph as it was.
    virtual void keepCopy() {}
    virtual void restoreCopy() {}
};

} // namespace bypass
