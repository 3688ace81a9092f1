#include "engine/run/field_rules.h"

#include "engine/bank/internal_bank.h"
#include "engine/numbers/leading_number.h"

namespace bypass {

ModeLayout modeLayout(RunMode mode) {
    ModeLayout layout;
    if (mode == RunMode::InternalBank) {
        layout.bankRowsShown = true;
        layout.listFileRowShown = false;
        layout.targetTickShown = false;
        layout.targetFieldShown = false;
        layout.resistanceCaption = "Value for R (Ohms)";
        // Spelled so by the switch; the window opens with "Must be non-zero".
        layout.resistanceHint = "Must be non-Zero";
    } else {
        layout.bankRowsShown = false;
        layout.listFileRowShown = true;
        layout.targetTickShown = true;
        layout.resistanceCaption = "Number of Capacitor Values";
        layout.resistanceHint = "Min = 2, Max = 500";
    }
    return layout;
}

RuleEffects applyFieldRule(WindowInput input, const RuleFields& fields, RunState& state) {
    RuleEffects effects;
    switch (input) {
    case WindowInput::FrequencyOption:
    case WindowInput::ResistanceText:
    case WindowInput::Browse:
        effects.startCaptionReset = true;
        break;
    case WindowInput::InternalModeOption:
        effects.startCaptionReset = true;
        effects.layout = modeLayout(RunMode::InternalBank);
        break;
    case WindowInput::FileModeOption:
        effects.startCaptionReset = true;
        effects.layout = modeLayout(RunMode::ListFile);
        // A ticked box shows its target again: a value that counts is never hidden.
        effects.targetFieldShown = fields.targetTicked;
        break;
    case WindowInput::ValueCountText:
    case WindowInput::CapsPerValueText:
        effects.startCaptionReset = true;
        // A number too large to compute with reads 0 here, as text without a
        // number does: the rule shows no total, and Start names the field.
        // The bank keeps 500 values; the sum stops there for any larger count.
        effects.totalCapacitanceText =
            updateTotalCapacitance(state, readLeadingNumber(fields.valueCountText).value,
                                   readLeadingNumber(fields.capsPerValueText).value);
        break;
    case WindowInput::TargetTick:
        effects.targetFieldShown = fields.targetTicked;
        break;
    case WindowInput::OtherText:
        break;
    }
    return effects;
}

} // namespace bypass
