// The main window's controls connected to the field rules: each edit or click
// is handed to the rules with the fields they read, and what the rules change
// is shown on the controls. The Browse buttons then ask for a file, each
// through a dialog of its own, so each proposes the file it chose last.
#pragma once

#include "engine/run/field_rules.h"
#include "mainwindow/form1_layout.h"

#include <QObject>

namespace bypass {

class FileDialog;

class FieldRulesWiring : public QObject {
    Q_OBJECT

  public:
    // The dialogs open over dialogParent, which also owns this object.
    FieldRulesWiring(const Form1Controls& controls, RunState& state, FileDialog& listDialog,
                     FileDialog& reportDialog, QWidget* dialogParent);

  private:
    void apply(WindowInput input);
    void show(const RuleEffects& effects);
    void showLayout(const ModeLayout& layout);
    void browseInputFile();
    void browseOutputFile();

    const Form1Controls& controls_;
    RunState& state_;
    FileDialog& listDialog_;
    FileDialog& reportDialog_;
    QWidget* dialogParent_;
};

} // namespace bypass
