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

FieldRulesWiring::FieldRulesWiring(const Form1Controls& c, RunState& state, FileDialog& dialog,
                                   QWidget* dialogParent)
    : QObject(dialogParent), controls_(c), state_(state), dialog_(dialog),
      dialogParent_(dialogParent) {
    for (QRadioButton* option : {c.option1, c.option2, c.option5, c.option6, c.option7, c.option8,
                                 c.option9, c.option10, c.option11, c.option12}) {
        connect(option, &QRadioButton::clicked, this,
                [this] { apply(WindowInput::FrequencyOption); });
    }
    connect(c.option3, &QRadioButton::clicked, this,
            [this] { apply(WindowInput::InternalModeOption); });
    connect(c.option4, &QRadioButton::clicked, this,
            [this] { apply(WindowInput::FileModeOption); });
    // A change fires for program writes as well as for typing: the rules hold
    // whoever changes the field.
    connect(c.text1, &QLineEdit::textChanged, this, [this] { apply(WindowInput::ValueCountText); });
    connect(c.text2, &QLineEdit::textChanged, this,
            [this] { apply(WindowInput::CapsPerValueText); });
    connect(c.text4, &QLineEdit::textChanged, this, [this] { apply(WindowInput::ResistanceText); });
    connect(c.check1, &QCheckBox::clicked, this, [this] { apply(WindowInput::TargetTick); });
    connect(c.command3, &QPushButton::clicked, this, &FieldRulesWiring::browseInputFile);
    connect(c.command4, &QPushButton::clicked, this, &FieldRulesWiring::browseOutputFile);
}

void FieldRulesWiring::apply(WindowInput input) {
    const std::string valueCount = controls_.text1->text().toStdString();
    const std::string capsPerValue = controls_.text2->text().toStdString();
    show(applyFieldRule(input, {valueCount, capsPerValue, controls_.check1->isChecked()}, state_));
}

void FieldRulesWiring::show(const RuleEffects& effects) {
    if (effects.startCaptionReset) {
        controls_.command1->setText(QStringLiteral("Start"));
    }
    if (effects.totalCapacitanceText) {
        controls_.text3->setText(QString::fromStdString(*effects.totalCapacitanceText));
    }
    if (effects.layout) {
        showLayout(*effects.layout);
    }
    if (effects.targetFieldShown) {
        setVisible({controls_.text10, controls_.command5}, *effects.targetFieldShown);
    }
}

void FieldRulesWiring::showLayout(const ModeLayout& layout) {
    const Form1Controls& c = controls_;
    setVisible({c.label2, c.label6, c.text1}, layout.bankRowsShown);
    setVisible({c.label11, c.command3, c.text7}, layout.listFileRowShown);
    if (layout.targetFieldShown) {
        setVisible({c.text10, c.command5}, *layout.targetFieldShown);
    }
    c.check1->setVisible(layout.targetTickShown);
    setVisible({c.label3, c.text2, c.label7}, layout.bankRowsShown);
    c.label8->setText(QString::fromStdString(layout.resistanceHint));
    c.label5->setText(QString::fromStdString(layout.resistanceCaption));
}

void FieldRulesWiring::browseInputFile() {
    apply(WindowInput::Browse);
    if (std::optional<QString> chosen = dialog_.askOpenFileName(dialogParent_)) {
        controls_.text7->setText(*chosen);
    }
}

void FieldRulesWiring::browseOutputFile() {
    apply(WindowInput::Browse);
    if (std::optional<QString> chosen = dialog_.askSaveFileName(dialogParent_)) {
        controls_.text8->setText(*chosen);
    }
}

} // namespace bypass
