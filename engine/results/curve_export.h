// A completed run's impedance file, CSV or Touchstone as the file's name asks
// (the graph window's "Save Curve...", the batch program's --touchstone),
// computed exactly from the run's bank at log-spaced frequencies and at each
// turning point. Writing them is the caller's, through the program's
// output-file module, so that the file is replaced only when complete.
#pragma once

#include "engine/results/impedance_export.h"
#include "engine/run/completed_run.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

enum class CurveExportFormat { Csv, Touchstone };

// By the name's extension, in any case: ".csv" or ".s1p"; nothing for any other.
std::optional<CurveExportFormat> curveExportFormat(std::string_view fileName);

struct CurveExportBytes {
    std::string bytes;
    std::string error; // empty on success; then bytes is the whole file
};

// The file for fileName: the run's impedance (impedanceCurve) at
// pointsPerDecade points per decade over its range, as CSV
// (impedanceCsv) or as a one-port Touchstone file with curveExportHeader.
// dateText is the date and time the file is written, as it should read.
CurveExportBytes curveExportBytes(const CompletedRun& run, std::string_view fileName,
                                  std::string_view dateText,
                                  int pointsPerDecade = defaultPointsPerDecade);

// The "!" header of the Touchstone file, one text per line: the program and
// its version, the date, the run's inputs (the bank's three numbers or the
// list file's name, the report file, the range) and its comments.
std::vector<std::string> curveExportHeader(const CompletedRun& run, std::string_view dateText,
                                           int pointsPerDecade);

// The Touchstone 1.1 one-port text of the points, "# HZ Z RI R 1", with the
// header as "!" lines, from the program's Touchstone writer (its refusal, for
// points it cannot write, as the error).
CurveExportBytes touchstoneImpedanceText(const std::vector<ImpedancePoint>& points,
                                         const std::vector<std::string>& header);

// The files of the run that an export must never replace: its report
// file and, for a list-file run, its capacitor list file.
std::vector<std::string> curveRunFiles(const CompletedRun& run);

} // namespace bypass
