/*
 * Passes the graph operations on to free drawing functions, together with the frame and the
 * canvases that canvases_ refers to. A long curve can instead go through a reduction:
 * newCurveReduction makes it and extendCurvePiece draws it piece by piece on the graph. keepCopy
 * and restoreCopy put graph, legend and frame back together, so the scale in the frame still
 * matches what is drawn.
 */
#include "graph/canvas_graph_output.h"

#include "graph/curve_drawing.h"
#include "graph/graph_drawing.h"

#include <stdexcept>

namespace bypass {

// The bypass:: prefix is needed here and below: unqualified, the name would find the member
// function and hide the free one.
void CanvasGraphOutput::drawgraphframe(int curveNumber, const std::string& outputFileName) {
    bypass::drawgraphframe(canvases_.frame, canvases_.graph, canvases_.legend, curveNumber,
                           outputFileName);
}

void CanvasGraphOutput::beginCurve(double frequencyHz, double magnitudeOhms) {
    bypass::beginCurve(canvases_.frame, canvases_.graph, frequencyHz, magnitudeOhms);
}

void CanvasGraphOutput::extendCurve(double frequencyHz, double magnitudeOhms) {
    bypass::extendCurve(canvases_.frame, canvases_.graph, frequencyHz, magnitudeOhms);
}

void CanvasGraphOutput::extendCurvePoints(const double* frequenciesHz, const double* magnitudesOhms,
                                          int count) {
    bypass::extendCurvePoints(canvases_.frame, canvases_.graph, frequenciesHz, magnitudesOhms,
                              count);
}

std::unique_ptr<CurveReduction> CanvasGraphOutput::newCurveReduction() {
    return std::make_unique<CurveColumns>(canvases_.frame);
}

// Takes only the type newCurveReduction makes; any other throws before anything is drawn.
void CanvasGraphOutput::extendCurvePiece(const CurveReduction& reduction, int piece) {
    const auto* columns = dynamic_cast<const CurveColumns*>(&reduction);
    if (columns == nullptr) {
        throw std::logic_error("extendCurvePiece: not a reduction made by newCurveReduction");
    }
    columns->draw(piece, canvases_.graph, canvases_.frame.curveColour);
}

void CanvasGraphOutput::markResonances(const std::vector<double>& frequenciesHz) {
    bypass::markResonances(canvases_.frame, canvases_.graph, frequenciesHz);
}

void CanvasGraphOutput::drawTargetLine(double impedanceOhms) {
    bypass::drawTargetLine(canvases_.frame, canvases_.graph, impedanceOhms);
}

void CanvasGraphOutput::keepCopy() {
    canvases_.graph.saveInto(savedGraph_);
    canvases_.legend.saveInto(savedLegend_);
    savedFrame_ = canvases_.frame;
    copyKept_ = true;
}

// Without an earlier keepCopy nothing happens, because Canvas::restore copies straight from the
// saved image's bytes. The copy stays kept and can be restored again.
void CanvasGraphOutput::restoreCopy() {
    if (!copyKept_) {
        return;
    }
    canvases_.graph.restore(savedGraph_);
    canvases_.legend.restore(savedLegend_);
    canvases_.frame = savedFrame_;
}

} // namespace bypass
