// What a batch run hands on besides its report and pictures: the impedance as
// Touchstone and CSV, the bank against a target impedance, the anti-resonance
// analysis and the run as JSON, written only after the run has completed.
#pragma once

#include "engine/analysis/anti_resonance.h"
#include "engine/analysis/rail_target.h"
#include "engine/analysis/target_compliance.h"
#include "engine/bank/capacitor_bank.h"
#include "engine/net/power_net.h"
#include "engine/results/impedance_export.h"
#include "engine/results/run_json.h"
#include "engine/run/completed_run.h"
#include "engine/run/run_settings.h"
#include "engine/sweep/frequency_plan.h"
#include "engine/sweep/sweep.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bypass {

class WorkerPool;

struct ResultRequest {
    // Empty when not asked for.
    std::string touchstoneFile;
    std::string csvFile;
    std::string analysisFile;
    std::string jsonFile;
    std::string spiceFile; // the run's circuit as an ngspice deck
    int pointsPerDecade = defaultPointsPerDecade;

    // The target the bank is checked against: --target, or --target-from as
    // the rail dialog turns it into the target field's number.
    std::optional<double> targetOhms;
    std::optional<RailTarget> railTarget; // when given by --target-from
    bool requireTarget = false;

    bool wantsImpedance() const { return !touchstoneFile.empty() || !csvFile.empty(); }
    bool wantsAnalysis() const { return !analysisFile.empty() || !jsonFile.empty(); }
};

// The target into the run's settings: a list-file run draws its line as the
// main window's ticked target field does. The internal run never draws one,
// and neither run's report mentions it.
void applyTarget(const ResultRequest& request, RunSettings& settings);

// Writes every file of the request, each through a temporary file that
// replaces its target only when complete. dateText is when they are written,
// for the Touchstone header. Returns one message per file that could not be
// written; a file whose contents cannot be made is not created.
std::vector<std::string> writeResultFiles(const ResultRequest& request, const CompletedRun& run,
                                          std::string_view dateText,
                                          const MonteCarloResult* tolerance = nullptr);

// The local date and time as the Touchstone header gives it: 2026-12-22 10:30:00 +0000.
std::string exportDateText();

// Exit statuses beside 0 (completed), 1 (refused or not written) and 2 (usage).
inline constexpr int exitTargetExceeded = 3;

// 3 when the target was required and the bank exceeds it somewhere.
bool targetRequirementFailed(const ResultRequest& request,
                             const std::optional<ComplianceResult>& compliance);

} // namespace bypass
