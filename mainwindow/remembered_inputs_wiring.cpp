/*
 * Carries the remembered session between the settings store, the window's controls, the two file
 * dialogs and the File menu. The object holds one session in memory: restore() fills it and shows
 * it, a completed run updates it, and save() refreshes it from the controls and dialogs before
 * writing it whole. For that reason restore() has to come before the first save(), which would
 * otherwise write empty folders and an empty recent list over the stored ones.
 */
#include "mainwindow/remembered_inputs_wiring.h"

#include "engine/run/completed_run.h"
#include "platform/file_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSettings>

#include <array>
#include <utility>

namespace bypass {

namespace {

struct ExponentOption {
    QRadioButton* option;
    int exponent;
};

// The same table serves reading and setting the options, so the two directions cannot disagree on
// which button means which exponent.
std::array<ExponentOption, 4> startOptions(const Form1Controls& c) {
    return {{{c.start1e5Option, 5},
             {c.start1e6Option, 6},
             {c.start1e7Option, 7},
             {c.start1e8Option, 8}}};
}

std::array<ExponentOption, 4> endOptions(const Form1Controls& c) {
    return {{{c.end1e7Option, 7}, {c.end1e8Option, 8}, {c.end1e9Option, 9}, {c.end1e10Option, 10}}};
}

template <typename Options> int checkedExponent(const Options& options, int otherwise) {
    for (const ExponentOption& entry : options) {
        if (entry.option->isChecked()) {
            return entry.exponent;
        }
    }
    return otherwise;
}

// An exponent without an option here changes nothing, and the button already selected stays so.
template <typename Options> void checkExponent(const Options& options, int exponent) {
    for (const ExponentOption& entry : options) {
        if (entry.exponent == exponent) {
            entry.option->setChecked(true);
        }
    }
}

// A folder that now bears the name of a list file counts as gone too.
bool isFile(const QString& path) {
    return QFileInfo(path).isFile();
}

} // namespace

// The controls and both dialogs are kept by reference and must outlive this object. Nothing is
// read from the store until restore() is called.
RememberedInputsWiring::RememberedInputsWiring(const Form1Controls& controls,
                                               FileDialog& listDialog, FileDialog& reportDialog,
                                               QMenu* fileMenu, std::unique_ptr<QSettings> settings,
                                               QObject* parent)
    : QObject(parent), controls_(controls), listDialog_(listDialog), reportDialog_(reportDialog),
      fileMenu_(fileMenu), settings_(std::move(settings)) {
    // A list file that has gone since the menu was made is greyed when the
    // menu opens, not only at start.
    connect(fileMenu_, &QMenu::aboutToShow, this, &RememberedInputsWiring::showRecentLists);
}

// Defined here, where QSettings is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it. The inputs are not saved here, so save() must be
// called first.
RememberedInputsWiring::~RememberedInputsWiring() = default;

void RememberedInputsWiring::restore() {
    session_ = readRememberedSession(*settings_);
    if (session_.inputs) {
        showInputs(*session_.inputs);
    }
    // Kept apart from the session as the mark save() compares against, since the session's folders
    // change as files are chosen.
    proposedListFolder_ = session_.listFolder;
    proposedReportFolder_ = session_.reportFolder;
    listDialog_.setFileName(proposedListFolder_);
    reportDialog_.setFileName(proposedReportFolder_);
    showRecentLists();
}

void RememberedInputsWiring::runCompleted(const RunInputs& inputs) {
    if (inputs.mode == RunMode::ListFile) {
        const QString listFile = QString::fromStdString(inputs.listFileName);
        session_.recentLists = withRecentList(session_.recentLists, listFile);
        // The dialog now holds a file instead of the starting folder, which is how save() below
        // comes to store this file's folder.
        listDialog_.setFileName(cleanAbsolutePath(listFile));
        showRecentLists();
    }
    reportDialog_.setFileName(cleanAbsolutePath(QString::fromStdString(inputs.reportFileName)));
    save();
}

void RememberedInputsWiring::save() {
    // From the first save on the session has inputs, even if the store had none at start.
    session_.inputs = inputsOfControls();
    // A dialog still proposing the folder it was given at start has chosen
    // nothing since.
    if (listDialog_.fileName() != proposedListFolder_) {
        // Taking the folder of an untouched proposal would climb one level in each session:
        // "/data/lists" would be stored as "/data", and next time as "/".
        session_.listFolder = folderOf(listDialog_.fileName());
    }
    if (reportDialog_.fileName() != proposedReportFolder_) {
        session_.reportFolder = folderOf(reportDialog_.fileName());
    }
    writeRememberedSession(*settings_, session_);
}

RememberedInputs RememberedInputsWiring::inputsOfControls() const {
    const Form1Controls& c = controls_;
    const RememberedInputs fresh;
    RememberedInputs inputs;
    inputs.listFileMode = c.valuesFromFileOption->isChecked();
    inputs.startExponent = checkedExponent(startOptions(c), fresh.startExponent);
    inputs.endExponent = checkedExponent(endOptions(c), fresh.endExponent);
    inputs.thousandthPercentStep = c.stepThousandthPercentOption->isChecked();
    inputs.valueCount = c.valueCountField->text();
    inputs.capsPerValue = c.capsPerValueField->text();
    inputs.resistance = c.resistanceField->text();
    inputs.listFile = c.inputFileField->text();
    inputs.reportFile = c.outputFileField->text();
    inputs.comments = c.commentsField->toPlainText();
    inputs.targetTicked = c.targetLineBox->isChecked();
    inputs.target = c.targetField->text();
    return inputs;
}

void RememberedInputsWiring::showInputs(const RememberedInputs& inputs) {
    const Form1Controls& c = controls_;
    // The tick first: the switch to file mode then shows the target field
    // with it, as a ticked box always does.
    c.targetLineBox->setChecked(inputs.targetTicked);
    // A click, not setChecked, so that whatever listens for the user's click runs as well. It
    // comes before the texts are set, so the stored texts replace any that the switch puts in the
    // fields. When file mode was not stored, the mode is left as the window opened.
    if (inputs.listFileMode) {
        c.valuesFromFileOption->click();
    }
    checkExponent(startOptions(c), inputs.startExponent);
    checkExponent(endOptions(c), inputs.endExponent);
    (inputs.thousandthPercentStep ? c.stepThousandthPercentOption : c.stepHundredthPercentOption)
        ->setChecked(true);
    // Through the fields' change rules, so the total capacitance follows.
    c.valueCountField->setText(inputs.valueCount);
    c.capsPerValueField->setText(inputs.capsPerValue);
    c.resistanceField->setText(inputs.resistance);
    c.inputFileField->setText(inputs.listFile);
    c.outputFileField->setText(inputs.reportFile);
    c.commentsField->setPlainText(inputs.comments);
    c.targetField->setText(inputs.target);
}

void RememberedInputsWiring::showRecentLists() {
    for (QAction* item : std::as_const(recentItems_)) {
        // Never called from one of these items, so they can go at once.
        delete item;
    }
    // Emptied before the early return below, or the next call would delete the same items again.
    recentItems_.clear();
    const std::vector<RecentListEntry> entries = recentListEntries(session_.recentLists, isFile);
    if (entries.empty()) {
        return;
    }
    // Added only when there are entries, so an empty list leaves no stray line at the end of the
    // menu.
    recentItems_.push_back(fileMenu_->addSeparator());
    for (size_t i = 0; i < entries.size(); ++i) {
        QAction* item =
            fileMenu_->addAction(recentListCaption(static_cast<int>(i), entries[i].path));
        item->setObjectName(QStringLiteral("recentList%1").arg(i + 1));
        item->setEnabled(entries[i].available);
        // The path is copied into the handler because the entries are gone once this method
        // returns.
        connect(item, &QAction::triggered, this,
                [this, path = entries[i].path] { chooseRecentList(path); });
        recentItems_.push_back(item);
    }
}

// A recent list file is chosen to be run: file mode, with the file in its
// field.
void RememberedInputsWiring::chooseRecentList(const QString& listFile) {
    // Clicking an option that is already selected would still send its clicked signal and run the
    // mode switch again.
    if (!controls_.valuesFromFileOption->isChecked()) {
        controls_.valuesFromFileOption->click();
    }
    controls_.inputFileField->setText(listFile);
}

} // namespace bypass
