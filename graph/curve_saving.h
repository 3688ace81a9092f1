// Save Curve's file: a drawn curve's impedance, CSV or Touchstone, or its
// run's circuit as an ngspice deck (.cir), as the name asks, never over one of
// the curve's own run files, written to a temporary file and moved over the
// target only when complete.
#pragma once

#include "engine/results/impedance_export.h"
#include "graph/drawn_curve.h"

#include <string>
#include <string_view>

namespace bypass {

// Writes the curve's file (curveExportBytes) to fileName. Returns an empty
// text, or a message naming the file and the reason; then nothing was written
// and a file of that name is as it was.
std::string saveCurveFile(const DrawnCurve& curve, const std::string& fileName,
                          std::string_view dateText, int pointsPerDecade = defaultPointsPerDecade);

} // namespace bypass
