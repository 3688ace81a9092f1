/*
 * Checks the options that ask for results, from the command line to the exit status. A table of
 * options goes through the parser, which must yield either the expected ResultRequest or a usage
 * error. The later tests fill a ResultRequest by hand and pass it to the code that sets the target
 * line, writes the files or judges the requirement. The compliance test takes its input from a
 * real sweep; the program itself is not started here.
 */
#include "app/batch_results.h"
#include "engine/analysis/target_compliance.h"
#include "engine/sweep/sweep.h"
#include "tests/app/command_line.h"

#include "tests/scratch_folder.h"

#include <gtest/gtest.h>

#include <memory>

namespace bypass {
namespace {

// The defaults of the last two fields are what a command line without these options must give, so
// a usable row that leaves them out checks the defaults too. In a row with a usage error they are
// not compared.
struct RequestCase {
    const char* name;
    testing_support::OptionTable options; // besides --output
    const char* usageError;               // a part of it; empty when the options are usable
    std::optional<double> targetOhms = std::nullopt;
    int pointsPerDecade = defaultPointsPerDecade;
};

class ResultOptions : public testing::TestWithParam<RequestCase> {};

TEST_P(ResultOptions, AreReadOrRefusedWithTheReason) {
    const RequestCase& c = GetParam();
    BatchCommandLine commandLine;
    // The output file is given with each row, so that an error comes from the row's own options
    // and not from a missing --output.
    const BatchParse parse =
        testing_support::parseTable(commandLine, {"--output", "r.txt"}, c.options);
    const ResultRequest& request = commandLine.options().results;
    // The two kinds of row need separate checks: searching a message for an empty text succeeds
    // whatever the message says.
    if (std::string(c.usageError).empty()) {
        EXPECT_EQ(parse.usageError, "");
        EXPECT_EQ(parse.action, BatchAction::Run);
        // The comparison is exact. For --target-from 1,1,3 the quotient 1 V x 1 % / 3 A is
        // 0.0033333..., and the target must be the double for 0.00333333, that is, rounded to six
        // significant digits.
        EXPECT_EQ(request.targetOhms, c.targetOhms);
        EXPECT_EQ(request.pointsPerDecade, c.pointsPerDecade);
    } else {
        EXPECT_EQ(parse.action, BatchAction::UsageError);
        EXPECT_NE(parse.usageError.find(c.usageError), std::string::npos) << parse.usageError;
    }
}

// The rows about the value of --points-per-decade also name an export file, because without one
// the option is refused for that reason first. GoogleTest needs the names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, ResultOptions,
    testing::Values(
        RequestCase{"Nothing", {}, ""},
        RequestCase{"PointsPerDecade",
                    {{"--csv", "a.csv"}, {"--points-per-decade", "50"}},
                    "",
                    std::nullopt,
                    50},
        RequestCase{"MostPointsPerDecade",
                    {{"--touchstone", "a.s1p"}, {"--points-per-decade", "10000"}},
                    "",
                    std::nullopt,
                    10000},
        RequestCase{"PointsPerDecadeNotANumber",
                    {{"--csv", "a.csv"}, {"--points-per-decade", "many"}},
                    "--points-per-decade: The number of points per decade \"many\" is not a "
                    "number"},
        RequestCase{"PointsPerDecadeZero",
                    {{"--csv", "a.csv"}, {"--points-per-decade", "0"}},
                    "must be at least 1, not 0"},
        RequestCase{"PointsPerDecadeNegative",
                    {{"--csv", "a.csv"}, {"--points-per-decade", "-5"}},
                    "must be at least 1, not -5"},
        RequestCase{"PointsPerDecadeTooMany",
                    {{"--csv", "a.csv"}, {"--points-per-decade", "10001"}},
                    "must be at most 10000, not 10001"},
        RequestCase{"PointsPerDecadeWithoutExport",
                    {{"--points-per-decade", "50"}},
                    "--points-per-decade goes with --touchstone, --csv or --spice"},
        RequestCase{"Target", {{"--target", "0.05"}}, "", 0.05},
        RequestCase{"TargetNotANumber", {{"--target", "0.1ohm"}}, "\"0.1ohm\" is not a number"},
        RequestCase{"TargetZero", {{"--target", "0"}}, "must be above 0 ohm, not 0"},
        // 1.8 V x 3 % / 5 A, as the rail dialog puts it into the target field
        RequestCase{"TargetFromRail", {{"--target-from", "1.8,3,5"}}, "", 0.0108},
        RequestCase{
            "TargetFromRailRoundedAsTheField", {{"--target-from", "1,1,3"}}, "", 0.00333333},
        RequestCase{"TargetFromTwoValues", {{"--target-from", "1.8,3"}}, "V,PERCENT,AMPS"},
        RequestCase{"TargetFromNotANumber", {{"--target-from", "1.8,3,five"}}, "--target-from: "},
        RequestCase{"TargetFromZeroVolts", {{"--target-from", "0,3,5"}}, "--target-from: "},
        RequestCase{"TargetFromNegativeRipple", {{"--target-from", "1.8,-3,5"}}, "--target-from: "},
        RequestCase{
            "TargetFromRippleTooLarge", {{"--target-from", "1.8,300,5"}}, "--target-from: "},
        RequestCase{
            "BothTargets", {{"--target", "1"}, {"--target-from", "1.8,3,5"}}, "give one of them"},
        RequestCase{"RequireTarget", {{"--target", "1"}, {"--require-target", ""}}, "", 1.0},
        RequestCase{"RequireTargetWithoutOne",
                    {{"--require-target", ""}},
                    "--require-target needs a target"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

TEST(ResultTarget, DrawsTheLineOfAListRunOnly) {
    ResultRequest request;
    request.targetOhms = 0.02;
    // Only the mode differs from the default settings used further down, so the mode alone decides
    // whether the target reaches the settings.
    RunSettings list;
    list.mode = RunMode::ListFile;
    applyTarget(request, list);
    EXPECT_TRUE(list.targetLineTicked);
    EXPECT_EQ(list.targetImpedanceOhms, 0.02);

    RunSettings internal;
    applyTarget(request, internal);
    EXPECT_FALSE(internal.targetLineTicked);
    EXPECT_EQ(internal.targetImpedanceOhms, 0);
}

// Files whose contents cannot be made, or that cannot be created, are
// reported one by one and leave nothing behind.
TEST(ResultFiles, ThatCannotBeWrittenLeaveNothing) {
    const std::filesystem::path folder = makeScratchFolder("batch_results");
    CompletedRun run;
    // The one value of the bank sits at index 1, not 0.
    run.bank.capacitance[1] = 1e-7;
    run.bank.inductance[1] = 1e-8;
    run.bank.resistance[1] = 0.01;
    run.bank.count[1] = 1;
    run.valueCount = 1;
    run.range = {6, 8, 0.0001};
    // A turning point that is no point of this sweep: nothing can be exported.
    run.turningPoints = {TurningPoint{5.0000001, 0.01, TurnKind::Min, 0}};

    ResultRequest request;
    request.touchstoneFile = (folder / "z.s1p").string();
    request.csvFile = (folder / "z.csv").string();
    // The folder "absent" is not created, so this file fails when it is created, while the other
    // two fail over their contents. That is why the messages begin differently.
    request.analysisFile = (folder / "absent" / "a.txt").string();
    const std::vector<std::string> errors = writeResultFiles(request, run, "today");
    // The checks below index three entries, so a wrong count has to end the test here.
    ASSERT_EQ(errors.size(), 3u);
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // message begins and leaves the reason after the colon open.
    EXPECT_EQ(
        errors[0].rfind("Cannot write Touchstone file \"" + request.touchstoneFile + "\": ", 0), 0u)
        << errors[0];
    EXPECT_EQ(errors[1].rfind("Cannot write CSV file \"" + request.csvFile + "\": ", 0), 0u)
        << errors[1];
    EXPECT_EQ(errors[2].rfind("Cannot create analysis file \"" + request.analysisFile + "\": ", 0),
              0u)
        << errors[2];
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << "no file and no temporary";
    std::filesystem::remove_all(folder);
}

// The bank's compliance over the range, as the run's sweep finds it.
ComplianceResult complianceOf(const CapacitorBank& bank, double targetOhms,
                              const SweepRange& range) {
    // The outlet gathers its result while the sweep runs, so it is asked only afterwards. It must
    // be given the same range as the sweep.
    TargetComplianceOutlet outlet(targetOhms, range);
    sweepImpedance(bank, 1, range, outlet);
    return outlet.result();
}

TEST(ResultCompliance, ExitStatusFollowsTheBandsWhenTheTargetIsRequired) {
    auto bank = std::make_unique<CapacitorBank>();
    bank->capacitance[1] = 1e-7;
    bank->inductance[1] = 1e-8;
    bank->resistance[1] = 0.01;
    bank->count[1] = 1;
    const SweepRange range{6, 8, 0.001};
    ResultRequest request;
    EXPECT_FALSE(targetRequirementFailed(request, std::nullopt));

    // |Z| falls from 1.53 ohm at 1 MHz to 0.01 ohm at 5.03 MHz and rises to
    // 6.27 ohm at 100 MHz: 10 ohm is met everywhere, 1 ohm only in between.
    request.targetOhms = 10;
    request.requireTarget = true;
    const ComplianceResult met = complianceOf(*bank, 10, range);
    EXPECT_TRUE(met.meetsTarget());
    EXPECT_FALSE(targetRequirementFailed(request, met));

    request.targetOhms = 1;
    // With this bank |Z| is above 1 ohm below about 1.46 MHz and again above about 17.4 MHz. The
    // limit is therefore exceeded in two separate bands, one at each end of the range.
    const ComplianceResult exceeded = complianceOf(*bank, 1, range);
    EXPECT_EQ(exceeded.bands.size(), 2u);
    EXPECT_TRUE(targetRequirementFailed(request, exceeded));
    // The same exceeded result no longer counts as a failure: a missed target matters to the exit
    // status only when it is required.
    request.requireTarget = false;
    EXPECT_FALSE(targetRequirementFailed(request, exceeded));
}

} // namespace
} // namespace bypass
