// The main window's field and option rules, without the window.
#include "engine/run/field_rules.h"

#include <gtest/gtest.h>

#include <memory>

namespace bypass {
namespace {

// An empty optional states that the rule leaves that item alone, which differs from setting it to
// an empty text or to false. name becomes the test's suffix, so it must be unique and made of
// letters and digits.
struct RuleCase {
    const char* name;
    WindowInput input;
    RuleFields fields;
    bool resetsCaption;
    std::optional<std::string> total;     // the total field's new text
    std::optional<RunMode> layout;        // a mode switch's layout
    std::optional<bool> targetFieldShown; // the target field shown or hidden
};

class FieldRule : public testing::TestWithParam<RuleCase> {};

TEST_P(FieldRule, ChangesWhatTheRuleSaysAndNothingElse) {
    const RuleCase& c = GetParam();
    // A fresh state per case keeps a value count set by one row from reaching the next.
    auto state = std::make_unique<RunState>();
    const RuleEffects effects = applyFieldRule(c.input, c.fields, *state);
    EXPECT_EQ(effects.startCaptionReset, c.resetsCaption);
    EXPECT_EQ(effects.totalCapacitanceText, c.total);
    // ASSERT, because the block below dereferences effects.layout whenever the case expects one.
    ASSERT_EQ(effects.layout.has_value(), c.layout.has_value());
    if (c.layout) {
        const ModeLayout expected = modeLayout(*c.layout);
        EXPECT_EQ(effects.layout->bankRowsShown, expected.bankRowsShown);
        EXPECT_EQ(effects.layout->resistanceCaption, expected.resistanceCaption);
    }
    EXPECT_EQ(effects.targetFieldShown, c.targetFieldShown);
}

using Input = WindowInput;
// Totals drop the leading zero, so a total of zero reads ".". Two values give .101, and ten each
// of three values give 1.11, that is 10 x .111, so the third value adds .01. The text "1E400"
// exceeds the range of double and counts as zero. A resistance edit resets the caption but leaves
// the total alone even with usable counts. Switching to internal mode reports no separate target
// change, because the layout itself hides that field.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldRule,
    testing::Values(
        RuleCase{"FrequencyOption", Input::FrequencyOption, {}, true, {}, {}, {}},
        RuleCase{
            "InternalMode", Input::InternalModeOption, {}, true, {}, RunMode::InternalBank, {}},
        RuleCase{"FileMode", Input::FileModeOption, {}, true, {}, RunMode::ListFile, false},
        // Back in file mode a ticked box shows its target again.
        RuleCase{"FileModeTicked",
                 Input::FileModeOption,
                 {"", "", true},
                 true,
                 {},
                 RunMode::ListFile,
                 true},
        RuleCase{"Resistance", Input::ResistanceText, {"2", "1"}, true, {}, {}, {}},
        RuleCase{"Browse", Input::Browse, {}, true, {}, {}, {}},
        RuleCase{"OtherField", Input::OtherText, {"2", "1"}, false, {}, {}, {}},
        RuleCase{"Ticked", Input::TargetTick, {"", "", true}, false, {}, {}, true},
        RuleCase{"Unticked", Input::TargetTick, {"", "", false}, false, {}, {}, false},
        // The total follows the number of values and the caps of each value.
        RuleCase{"TwoValues", Input::ValueCountText, {"2", "1"}, true, ".101", {}, {}},
        RuleCase{"TenOfThree", Input::CapsPerValueText, {"3", "10"}, true, "1.11", {}, {}},
        RuleCase{"Fractional", Input::ValueCountText, {"2.5", "1"}, true, ".1046", {}, {}},
        RuleCase{"OneValueLeavesTheTotal", Input::ValueCountText, {"1", "1"}, true, {}, {}, {}},
        RuleCase{"NoValues", Input::ValueCountText, {"", "1"}, true, ".", {}, {}},
        RuleCase{"Letters", Input::ValueCountText, {"abc", "1"}, true, ".", {}, {}},
        RuleCase{"NoCaps", Input::CapsPerValueText, {"3", ""}, true, ".", {}, {}},
        RuleCase{"Negative", Input::ValueCountText, {"-4", "1"}, true, ".", {}, {}},
        RuleCase{"Blanks", Input::ValueCountText, {" 1 2", "1"}, true, ".2904", {}, {}},
        RuleCase{"FiveHundred", Input::ValueCountText, {"500", "1"}, true, "10.7779", {}, {}},
        RuleCase{"PastTheBank", Input::ValueCountText, {"1000", "1"}, true, "19.5737", {}, {}},
        RuleCase{"TooLargeReadsZero", Input::ValueCountText, {"1E400", "1"}, true, ".", {}, {}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(FieldRules, TheTotalRuleSetsTheValueCountAndRebuildsCapacitancesOnly) {
    auto state = std::make_unique<RunState>();
    applyFieldRule(WindowInput::ValueCountText, {"3", "1"}, *state);
    EXPECT_EQ(state->valueCount, 3);
    // Written as the product rather than 1e-7, since the comparison is exact and the two may round
    // differently.
    EXPECT_EQ(state->bank.capacitance[1], 1e-6 * 0.1);
    EXPECT_EQ(state->bank.inductance[1], 1e-9 * 10.0);
    EXPECT_EQ(state->bank.count[1], 0) << "counts belong to the run, not to the field rule";
    // "1" keeps the bank as it was but takes the count.
    applyFieldRule(WindowInput::ValueCountText, {"1", "1"}, *state);
    // The state carries over from the call with "3", so the non-zero third capacitance checked
    // next shows that a count of one did not clear it.
    EXPECT_EQ(state->valueCount, 1);
    EXPECT_NE(state->bank.capacitance[3], 0);
}

TEST(FieldRules, EachModeShowsItsOwnRows) {
    const ModeLayout internal = modeLayout(RunMode::InternalBank);
    EXPECT_TRUE(internal.bankRowsShown);
    EXPECT_FALSE(internal.listFileRowShown);
    EXPECT_FALSE(internal.targetTickShown);
    // This optional has three readings: false hides the field here, while file mode leaves it
    // empty and applyFieldRule fills in shown or hidden from the tick.
    EXPECT_EQ(internal.targetFieldShown, false);
    EXPECT_EQ(internal.resistanceCaption, "Value for R (Ohms)");
    EXPECT_EQ(internal.resistanceHint, "Must be non-Zero");

    const ModeLayout file = modeLayout(RunMode::ListFile);
    EXPECT_FALSE(file.bankRowsShown);
    EXPECT_TRUE(file.listFileRowShown);
    EXPECT_TRUE(file.targetTickShown);
    EXPECT_EQ(file.targetFieldShown, std::nullopt) << "the rule shows it as the tick says";
    // One input field serves both modes, so its caption and hint change from ohms to a count of
    // values.
    EXPECT_EQ(file.resistanceCaption, "Number of Capacitor Values");
    EXPECT_EQ(file.resistanceHint, "Min = 2, Max = 500");
}

} // namespace
} // namespace bypass
