// The runs' graph operations carried out on the two persistent canvases.
#pragma once

#include "engine/run/graph_output.h"
#include "graph/graph_canvases.h"

namespace bypass {

class CanvasGraphOutput : public GraphOutput {
  public:
    explicit CanvasGraphOutput(GraphCanvases& canvases) : canvases_(canvases) {}

    void drawgraphframe(int curveNumber, const std::string& outputFileName) override;
    void beginCurve(double frequencyHz, double magnitudeOhms) override;
    void extendCurve(double frequencyHz, double magnitudeOhms) override;
    void extendCurvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                           int count) override;
    // Curve columns for the current frame, condensed on the sweep's workers.
    std::unique_ptr<CurveReduction> newCurveReduction() override;
    void extendCurvePiece(const CurveReduction& reduction, int piece) override;
    void markResonances(const std::vector<double>& frequenciesHz) override;
    void drawTargetLine(double impedanceOhms) override;
    void keepCopy() override;
    void restoreCopy() override;

  private:
    GraphCanvases& canvases_;
    Canvas::Saved savedGraph_;
    Canvas::Saved savedLegend_;
    GraphFrame savedFrame_;
    bool copyKept_ = false; // restoreCopy needs a copy to put back
};

} // namespace bypass
