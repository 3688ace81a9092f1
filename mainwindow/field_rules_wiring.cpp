/*
 * Turns clicks and edits on the main window's controls into calls of applyFieldRule and shows the
 * effects that come back. The constructor makes the connections; every rule goes through apply,
 * which reads the fields afresh, passes the shared run state and hands the result to show. A
 * change of mode goes on from there to showLayout. The controls must exist before this object is
 * made. Nothing that show or showLayout writes is connected here, so one effect does not set off
 * another rule.
 */
#include "mainwindow/field_rules_wiring.h"

#include "platform/file_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <initializer_list>

namespace bypass {

namespace {

void setVisible(std::initializer_list<QWidget*> widgets, bool visible) {
    for (QWidget* widget : widgets) {
        widget->setVisible(visible);
    }
}

} // namespace

FieldRulesWiring::FieldRulesWiring(const Form1Controls& c, RunState& state, FileDialog& listDialog,
                                   FileDialog& reportDialog, QWidget* dialogParent)
    : QObject(dialogParent), controls_(c), state_(state), listDialog_(listDialog),
      reportDialog_(reportDialog), dialogParent_(dialogParent) {
    // The clicked signal comes from the user or from click(), not from setChecked. Code that only
    // checks an option changes the selection without applying a rule.
    for (QRadioButton* option :
         {c.start1e6Option, c.start1e7Option, c.start1e8Option, c.end1e7Option, c.end1e8Option,
          c.end1e9Option, c.stepHundredthPercentOption, c.stepThousandthPercentOption,
          c.start1e5Option, c.end1e10Option}) {
        connect(option, &QRadioButton::clicked, this,
                [this] { apply(WindowInput::FrequencyOption); });
    }
    connect(c.internalValuesOption, &QRadioButton::clicked, this,
            [this] { apply(WindowInput::InternalModeOption); });
    connect(c.valuesFromFileOption, &QRadioButton::clicked, this,
            [this] { apply(WindowInput::FileModeOption); });
    // A change fires for program writes as well as for typing: the rules hold
    // whoever changes the field.
    connect(c.valueCountField, &QLineEdit::textChanged, this,
            [this] { apply(WindowInput::ValueCountText); });
    connect(c.capsPerValueField, &QLineEdit::textChanged, this,
            [this] { apply(WindowInput::CapsPerValueText); });
    connect(c.resistanceField, &QLineEdit::textChanged, this,
            [this] { apply(WindowInput::ResistanceText); });
    // The signal arrives after the tick has changed, so apply reads the new state of the box.
    connect(c.targetLineBox, &QCheckBox::clicked, this, [this] { apply(WindowInput::TargetTick); });
    connect(c.inputFileBrowseButton, &QPushButton::clicked, this,
            &FieldRulesWiring::browseInputFile);
    connect(c.outputFileBrowseButton, &QPushButton::clicked, this,
            &FieldRulesWiring::browseOutputFile);
}

void FieldRulesWiring::apply(WindowInput input) {
    const std::string valueCount = controls_.valueCountField->text().toStdString();
    const std::string capsPerValue = controls_.capsPerValueField->text().toStdString();
    show(applyFieldRule(input, {valueCount, capsPerValue, controls_.targetLineBox->isChecked()},
                        state_));
}

// An effect that is absent leaves its controls as they are. The target field's own effect is shown
// after the layout, so where both speak of that field, this one decides.
void FieldRulesWiring::show(const RuleEffects& effects) {
    if (effects.startCaptionReset) {
        controls_.startButton->setText(QStringLiteral("&Start"));
    }
    if (effects.totalCapacitanceText) {
        controls_.totalCapacitanceField->setText(
            QString::fromStdString(*effects.totalCapacitanceText));
    }
    if (effects.layout) {
        showLayout(*effects.layout);
    }
    if (effects.targetFieldShown) {
        setVisible({controls_.targetField, controls_.targetFromRailButton},
                   *effects.targetFieldShown);
    }
}

void FieldRulesWiring::showLayout(const ModeLayout& layout) {
    const Form1Controls& c = controls_;
    setVisible({c.valueCountLabel, c.valueCountRangeNote, c.valueCountField}, layout.bankRowsShown);
    setVisible({c.inputFileLabel, c.inputFileBrowseButton, c.inputFileField},
               layout.listFileRowShown);
    // Without a value the target field and its button keep their present visibility across the
    // change of mode.
    if (layout.targetFieldShown) {
        setVisible({c.targetField, c.targetFromRailButton}, *layout.targetFieldShown);
    }
    c.targetLineBox->setVisible(layout.targetTickShown);
    setVisible({c.capsPerValueLabel, c.capsPerValueField, c.capsPerValueNote},
               layout.bankRowsShown);
    c.resistanceNote->setText(QString::fromStdString(layout.resistanceHint));
    c.resistanceLabel->setText(QString::fromStdString(layout.resistanceCaption));
    // This comes after the new resistance caption is set, because the field's accessible name is
    // copied from the label's text.
    nameFieldsAfterLabels(c);
}

void FieldRulesWiring::browseInputFile() {
    // The rule is applied before the dialog opens, so its effects stay even when the dialog is
    // cancelled; the path in the field is then left alone.
    apply(WindowInput::Browse);
    if (std::optional<QString> chosen = listDialog_.askOpenFileName(dialogParent_)) {
        controls_.inputFileField->setText(*chosen);
    }
}

void FieldRulesWiring::browseOutputFile() {
    apply(WindowInput::Browse);
    // As with the input file, a cancelled dialog returns no value and the old path stays.
    if (std::optional<QString> chosen = reportDialog_.askSaveFileName(dialogParent_)) {
        controls_.outputFileField->setText(*chosen);
    }
}

} // namespace bypass
