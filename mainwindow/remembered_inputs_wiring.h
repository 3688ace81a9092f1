// The main window's inputs, the Browse dialogs' folders and the recent list
// files kept in the settings store: shown on the controls at start, written
// after every completed run and when the program ends, and the recent list
// files offered at the end of the File menu.
#pragma once

#include "mainwindow/form1_layout.h"
#include "mainwindow/remembered_inputs.h"

#include <QList>
#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QSettings;

namespace bypass {

class FileDialog;
struct RunInputs;

class RememberedInputsWiring : public QObject {
    Q_OBJECT

  public:
    // The controls must already follow the field rules: what is shown on them
    // at start goes through the rules as typing would.
    RememberedInputsWiring(const Form1Controls& controls, FileDialog& listDialog,
                           FileDialog& reportDialog, QMenu* fileMenu,
                           std::unique_ptr<QSettings> settings, QObject* parent);
    ~RememberedInputsWiring() override;

    // Shows what the last session left: its inputs on the controls, its
    // folders as the Browse dialogs' first proposals, its list files in the
    // File menu. With nothing stored the window stays as it opened.
    void restore();
    // A completed run: its list file becomes the most recent, its files are
    // proposed by the next Browse, and everything is written.
    void runCompleted(const RunInputs& inputs);
    // Writes the inputs as they stand (the program ends).
    void save();

    const QStringList& recentLists() const { return session_.recentLists; }

  private:
    RememberedInputs inputsOfControls() const;
    void showInputs(const RememberedInputs& inputs);
    void showRecentLists();
    void chooseRecentList(const QString& listFile);

    const Form1Controls& controls_;
    FileDialog& listDialog_;
    FileDialog& reportDialog_;
    QMenu* fileMenu_;
    std::unique_ptr<QSettings> settings_;
    RememberedSession session_;
    // What the dialogs were given at start: while they still hold it, the
    // folders read are the ones written back.
    QString proposedListFolder_;
    QString proposedReportFolder_;
    QList<QAction*> recentItems_; // the separator first
};

} // namespace bypass
