// The checks a run makes of its settings record, and the reading of typed numbers.
#include "engine/run/run_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace bypass {
namespace {

// Each table row pairs a function that builds a RunSettings with the check expected to refuse it,
// and one test body passes them through checkRunSettings and compares the check and its exact
// message. Apart from AllEmpty, the rows start from a record that passes, and with() changes it,
// so a refusal can be traced to that change. Rows that break two fields fix the order of the
// checks. Infinity stands for a too large entry because that is what readFieldNumber returns for a
// number past the range of double.
constexpr double tooLarge = std::numeric_limits<double>::infinity();

// A record every check passes, in internal mode.
RunSettings internalSettings() {
    // The mode, frequency range and step are left alone, so this record passes only while their
    // defaults are internal mode and a valid range and step.
    RunSettings settings;
    settings.requestedValueCount = 3;
    settings.capsPerValue = 1;
    settings.resistanceOhms = 0.01;
    settings.totalCapacitanceMicrofarads = 0.111;
    settings.outputFileName = "report.txt";
    return settings;
}

RunSettings listSettings() {
    RunSettings settings;
    // The bank numbers keep their defaults, among them an R of 0 that internal mode refuses; list
    // mode must not look at them.
    settings.mode = RunMode::ListFile;
    settings.inputFileName = "caps.txt";
    settings.outputFileName = "report.txt";
    return settings;
}

struct CheckCase {
    const char* name;
    // A std::function, so that a row can hold a plain function, a lambda or the capturing closure
    // that with() returns.
    std::function<RunSettings()> settings;
    std::optional<SettingsCheck> check; // nothing: every check passes
    const char* message;
};

class SettingsChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(SettingsChecks, RefuseWithTheFirstFailingCheck) {
    const CheckCase& c = GetParam();
    const std::optional<SettingsRefusal> refusal = checkRunSettings(c.settings());
    if (!c.check) {
        // The message after << is evaluated only when the expectation fails, that is, when refusal
        // holds a value, so the dereference is never reached on an empty one.
        EXPECT_FALSE(refusal) << refusal->message;
        return;
    }
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->check, *c.check);
    EXPECT_EQ(refusal->message, c.message);
}

// Builds a record from a starting one with one change.
std::function<RunSettings()> with(RunSettings (*base)(), std::function<void(RunSettings&)> change) {
    // The closure copies base and change, so it stays valid in the table after with() has
    // returned. Each call builds a new record, so no change carries over to another case.
    return [base, change] {
        RunSettings settings = base();
        change(settings);
        return settings;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsChecks,
    testing::Values(
        CheckCase{"InternalPasses", internalSettings, std::nullopt, ""},
        CheckCase{"NegativeRPasses", with(internalSettings, [](auto& s) { s.resistanceOhms = -1; }),
                  std::nullopt, ""},
        CheckCase{"FractionalCountPasses",
                  with(internalSettings, [](auto& s) { s.requestedValueCount = 2.5; }),
                  std::nullopt, ""},
        CheckCase{"AllEmpty",
                  [] {
                      // R is 0 in a default record, and the resistance check comes first, so its
                      // message is the one given.
                      RunSettings s;
                      return s;
                  },
                  SettingsCheck::Resistance, "Must enter a nonzero value for R"},
        CheckCase{"ZeroR", with(internalSettings, [](auto& s) { s.resistanceOhms = 0; }),
                  SettingsCheck::Resistance, "Must enter a nonzero value for R"},
        CheckCase{"HugeR", with(internalSettings, [](auto& s) { s.resistanceOhms = tooLarge; }),
                  SettingsCheck::Resistance, "The number in \"Value for R (Ohms)\" is too large"},
        CheckCase{
            "NotANumberR", with(internalSettings, [](auto& s) { s.resistanceOhms = std::nan(""); }),
            SettingsCheck::Resistance, "The number in \"Value for R (Ohms)\" is not a number"},
        CheckCase{"OneValue", with(internalSettings, [](auto& s) { s.requestedValueCount = 1; }),
                  SettingsCheck::ValueCount, "Number of values must be 2 or more"},
        CheckCase{"TooManyValues",
                  with(internalSettings, [](auto& s) { s.requestedValueCount = 501; }),
                  SettingsCheck::ValueCount, "Number of values must be 500 or less"},
        CheckCase{
            "HugeCount", with(internalSettings, [](auto& s) { s.requestedValueCount = tooLarge; }),
            SettingsCheck::ValueCount, "The number in \"Number of Capacitor Values\" is too large"},
        CheckCase{"HalfCap", with(internalSettings, [](auto& s) { s.capsPerValue = 0.5; }),
                  SettingsCheck::CapsPerValue, "Number of caps/value must be 1 or more"},
        CheckCase{"HugeCaps", with(internalSettings, [](auto& s) { s.capsPerValue = tooLarge; }),
                  SettingsCheck::CapsPerValue,
                  "The number in \"Number of Caps of Each Value\" is too large"},
        CheckCase{"HugeTotal",
                  with(internalSettings, [](auto& s) { s.totalCapacitanceMicrofarads = tooLarge; }),
                  SettingsCheck::TotalCapacitance,
                  "The number in \"Total Capacitance (uF)\" is too large"},
        CheckCase{"NoOutputAfterTheBankNumbers",
                  with(internalSettings, [](auto& s) { s.outputFileName.clear(); }),
                  SettingsCheck::OutputFileName, "Must enter an output filename"},
        CheckCase{"BankNumbersBeforeTheOutput",
                  with(internalSettings,
                       [](auto& s) {
                           // Two fields are wrong here, and the message about caps wins, which
                           // puts the bank numbers ahead of the output name.
                           s.outputFileName.clear();
                           s.capsPerValue = 0;
                       }),
                  SettingsCheck::CapsPerValue, "Number of caps/value must be 1 or more"},
        CheckCase{"EndNotAboveStart",
                  with(internalSettings,
                       [](auto& s) {
                           // Equal exponents give a range from 10^8 to 10^8 Hz; the end must be
                           // strictly above the start.
                           s.startExponent = 8;
                           s.endExponent = 8;
                       }),
                  SettingsCheck::EndFrequency,
                  "End frequency must be greater than start frequency"},
        CheckCase{
            "ExponentPastTheSweep", with(internalSettings, [](auto& s) { s.endExponent = 11; }),
            SettingsCheck::FrequencyRange, "The frequencies must lie between 10^0 and 10^10 Hz"},
        CheckCase{"StepTooFine", with(internalSettings, [](auto& s) { s.stepFraction = 1e-9; }),
                  SettingsCheck::FrequencyRange, "The frequency step must be from .001 % to 100 %"},
        CheckCase{"FinestOfferedStepPasses",
                  with(internalSettings, [](auto& s) { s.stepFraction = 0.00001; }), std::nullopt,
                  ""},
        // File mode checks its own fields only.
        CheckCase{"ListPasses", listSettings, std::nullopt, ""},
        CheckCase{"ListIgnoresTheBankNumbers",
                  with(listSettings, [](auto& s) { s.resistanceOhms = tooLarge; }), std::nullopt,
                  ""},
        CheckCase{"BothNamesEmpty",
                  with(listSettings,
                       [](auto& s) {
                           // With both names missing, the input file is the one asked for first.
                           s.inputFileName.clear();
                           s.outputFileName.clear();
                       }),
                  SettingsCheck::InputFileName, "Must enter an input filename"},
        CheckCase{"ListWithoutOutput",
                  with(listSettings, [](auto& s) { s.outputFileName.clear(); }),
                  SettingsCheck::OutputFileName, "Must enter an output filename"},
        CheckCase{"HugeTicked",
                  with(listSettings,
                       [](auto& s) {
                           // The tick matters as much as the value: HugeUnticked has the same
                           // infinity without it and passes.
                           s.targetLineTicked = true;
                           s.targetImpedanceOhms = tooLarge;
                       }),
                  SettingsCheck::TargetImpedance,
                  "The number in \"target impedance line at (Ohms)\" is too large"},
        CheckCase{"HugeUnticked",
                  with(listSettings, [](auto& s) { s.targetImpedanceOhms = tooLarge; }),
                  std::nullopt, ""},
        CheckCase{"ListEndBelowStart",
                  with(listSettings,
                       [](auto& s) {
                           // 10^8 down to 10^7 Hz. The frequency checks apply in list mode as
                           // well, unlike those of the bank numbers.
                           s.startExponent = 8;
                           s.endExponent = 7;
                       }),
                  SettingsCheck::EndFrequency,
                  "End frequency must be greater than start frequency"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

TEST(ReadFieldNumber, ReadsTheLeadingNumberAndTooLargeAsInfinity) {
    // Blanks are skipped even between digits, so 1 and 2 join to 12 rather than the reading
    // stopping at 1.
    EXPECT_EQ(readFieldNumber(" 1 2 "), 12);
    // Reading ends at the first character that cannot continue the number, here the u, and the
    // rest is ignored.
    EXPECT_EQ(readFieldNumber("0.1uF"), 0.1);
    // Text with no leading number reads as 0, so such an entry for R is refused as zero, not as
    // unreadable.
    EXPECT_EQ(readFieldNumber("abc"), 0);
    // The largest double is about 1.8e308, so 1E400 becomes infinity, which checkRunSettings then
    // reports as too large.
    EXPECT_EQ(readFieldNumber("1E400"), tooLarge);
    EXPECT_EQ(readFieldNumber("1E-400"), 0) << "too small is 0, as the leading-number rule has it";
}

} // namespace
} // namespace bypass
