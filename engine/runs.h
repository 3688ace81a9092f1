// The two runs that Start performs, and the completion they share.
#pragma once

#include "report_file.h"
#include "run_host.h"

#include <string>

namespace bypass {

// Start: the internal-bank run in internal mode, the list-file run in file mode.
void startRun(RunHost& host);

// Generates the bank from the number of values, capacitors per value and R.
void calcinternal(RunHost& host);

// Reads the bank from the capacitor list file.
void calcfromfile(RunHost& host);

// End stamp and report closed, caption back to "Start", the next curve number,
// the comments into the graph data window, two beeps, and the graph shown.
void finishRun(RunHost& host, ReportFile& report, const std::string& comments);

} // namespace bypass
