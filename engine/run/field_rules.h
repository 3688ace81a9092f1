// The main window's field and option rules, without the window: what editing
// a field or clicking an option does to the other fields. The main window
// calls them on every change and shows their effects on its controls; the
// batch program runs the same ones for the fields it fills.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/run/run_settings.h"

#include <optional>
#include <string>
#include <string_view>

namespace bypass {

// What the user changed, by what it means.
enum class WindowInput {
    FrequencyOption,    // a start-frequency, end-frequency or step option clicked
    InternalModeOption, // "Use Internally Defined Values" clicked
    FileModeOption,     // "Input Values From File" clicked
    ValueCountText,     // number of capacitor values edited
    CapsPerValueText,   // number of caps of each value edited
    ResistanceText,     // R edited (in file mode the number of values read)
    TargetTick,         // the target line's check box clicked
    Browse,             // either Browse button clicked
    OtherText,          // any other field edited: no rule
};

// The rows that belong to one mode, as a switch of mode leaves them. Rows
// not named here (the report file, R, the total, the frequencies, the
// comments) are the same in both modes.
struct ModeLayout {
    bool bankRowsShown = true;     // number of values and caps of each value, with their hints
    bool listFileRowShown = false; // the list file's name with its Browse
    bool targetTickShown = false;  // the target line's check box
    // The target field is hidden by the switch to internal mode; the switch
    // to file mode shows it as the tick says (RuleEffects::targetFieldShown).
    std::optional<bool> targetFieldShown;
    std::string resistanceCaption; // the label of R's row
    std::string resistanceHint;    // the hint beside it
};

// What a rule changes; what it leaves is empty.
struct RuleEffects {
    bool startCaptionReset = false; // the Start button reads "Start" again
    std::optional<std::string> totalCapacitanceText;
    std::optional<ModeLayout> layout;
    std::optional<bool> targetFieldShown;
};

// The fields the rules read, as they stand after the change.
struct RuleFields {
    std::string_view valueCountText;
    std::string_view capsPerValueText;
    bool targetTicked = false;
};

// The rule for one change. The total-capacitance rule also sets the state's
// valueCount and rebuilds the bank's capacitances and inductances, which the
// total is summed from.
RuleEffects applyFieldRule(WindowInput input, const RuleFields& fields, RunState& state);

// The layout a switch to this mode leaves.
ModeLayout modeLayout(RunMode mode);

} // namespace bypass
