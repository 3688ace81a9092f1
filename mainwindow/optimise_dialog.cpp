/*
 * Runs a search for a capacitor bank from a form of text fields and shows the answer as a table
 * that can be saved as a list file. startSearch hands the texts to prepareOptimise and, when they
 * are accepted, starts search_; a timer then calls showProgress, which collects the result once
 * there is one and passes it to showResult. The form is disabled meanwhile, and closing the dialog
 * first stops the search. The library and the input paths are kept from the start of the search,
 * because the table and the saved list are built from them.
 */
#include "mainwindow/optimise_dialog.h"

#include "engine/files/file_problem.h"
#include "engine/files/output_file.h"
#include "engine/numbers/number_text.h"
#include "engine/optimiser/result_summary.h"
#include "mainwindow/optimise_request.h"
#include "mainwindow/rail_target_dialog.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/screen_fit.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace bypass {

namespace {

constexpr int pollMilliseconds = 50;
// The bar moves in thousandths, as its range is in whole numbers.
constexpr int progressSteps = 1000;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Six significant digits, used for the table and the progress line and also for the band that
// setBand writes into the fields.
QString shortNumber(double value) {
    return text(significantNumberText(value, 6));
}

// "16 capacitors", "3 parts", "cost 2.5": an objective value in its own terms.
QString objectiveText(OptimiseObjective objective, double value) {
    switch (objective) {
    case OptimiseObjective::Count:
        return shortNumber(value) +
               (value == 1 ? QStringLiteral(" capacitor") : QStringLiteral(" capacitors"));
    case OptimiseObjective::Lines:
        return shortNumber(value) +
               (value == 1 ? QStringLiteral(" part") : QStringLiteral(" parts"));
    case OptimiseObjective::Cost:
        return QStringLiteral("cost ") + shortNumber(value);
    }
    return shortNumber(value);
}

} // namespace

OptimiseDialog::OptimiseDialog(WorkerPool* pool, QWidget* parent) : QDialog(parent), search_(pool) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("optimise"));
    setWindowTitle(QStringLiteral("Optimise"));

    // One parent for the whole form, so that setSearching can disable it with a single call. A new
    // input belongs in here, or it could be changed during a search.
    inputs_ = new QWidget(this);
    auto* fields = new QFormLayout(inputs_);
    fields->setContentsMargins(0, 0, 0, 0);
    library_ = addFileField(*fields, "library", QStringLiteral("Library (list file)"));
    library_->setToolTip(QStringLiteral(
        "A capacitor list file: each entry a part that may be used, its count the most allowed"));
    auto* band = new QHBoxLayout;
    fromHz_ = new QLineEdit(inputs_);
    fromHz_->setObjectName(QStringLiteral("fromHz"));
    toHz_ = new QLineEdit(inputs_);
    toHz_->setObjectName(QStringLiteral("toHz"));
    band->addWidget(fromHz_);
    band->addWidget(new QLabel(QStringLiteral("to"), inputs_));
    band->addWidget(toHz_);
    fields->addRow(QStringLiteral("Band F1, F2 (Hz)"), band);
    auto* targetRow = new QHBoxLayout;
    target_ = new QLineEdit(inputs_);
    target_->setObjectName(QStringLiteral("target"));
    auto* fromRail = new QPushButton(QStringLiteral("Target from rail..."), inputs_);
    fromRail->setObjectName(QStringLiteral("targetFromRail"));
    fromRail->setAutoDefault(false);
    connect(fromRail, &QPushButton::clicked, this, [this] {
        // Cancelling the rail dialog gives nothing and leaves the target as typed.
        if (const std::optional<std::string> ohms = RailTargetDialog::ask(this)) {
            target_->setText(text(*ohms));
        }
    });
    targetRow->addWidget(target_);
    targetRow->addWidget(fromRail);
    fields->addRow(QStringLiteral("Target (ohm)"), targetRow);
    mask_ = addFileField(*fields, "mask", QStringLiteral("or target mask (CSV)"));
    mask_->setToolTip(QStringLiteral("frequency_Hz, ohm per line; when given, it is the target"));
    net_ = addFileField(*fields, "net", QStringLiteral("Net file (optional)"));
    objective_ = new QComboBox(inputs_);
    objective_->setObjectName(QStringLiteral("objective"));
    // The enum value travels as the item's data and is read back through currentData, so the lines
    // can be reworded or put in another order freely.
    objective_->addItem(QStringLiteral("count: the fewest capacitors"),
                        static_cast<int>(OptimiseObjective::Count));
    objective_->addItem(QStringLiteral("lines: the fewest distinct parts, then capacitors"),
                        static_cast<int>(OptimiseObjective::Lines));
    objective_->addItem(QStringLiteral("cost: the lowest cost ([[part]] cost in the net file)"),
                        static_cast<int>(OptimiseObjective::Cost));
    fields->addRow(QStringLiteral("Objective"), objective_);
    maxTotal_ = addField(*fields, "maxTotal", QStringLiteral("Most capacitors in all"));
    maxTotal_->setPlaceholderText(QStringLiteral("no limit"));
    timeLimit_ = addField(*fields, "timeLimit", QStringLiteral("Time limit (s)"));
    timeLimit_->setPlaceholderText(QStringLiteral("no limit"));

    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setTextVisible(false);
    progress_->hide();
    progressText_ = new QLabel(this);
    progressText_->setObjectName(QStringLiteral("progressText"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for every line of the answer (status, objective, margin, search)
    // from the start, so the table below does not jump.
    summary_->setMinimumHeight(summary_->fontMetrics().lineSpacing() * 5);
    // The six columns are filled by position from `cells` in showResult: the two must change
    // together.
    parts_ = new QTableWidget(0, 6, this);
    parts_->setObjectName(QStringLiteral("parts"));
    parts_->setHorizontalHeaderLabels({QStringLiteral("Entry"), QStringLiteral("Count"),
                                       QStringLiteral("C (uF)"), QStringLiteral("L (nH)"),
                                       QStringLiteral("R (ohm)"), QStringLiteral("Part")});
    parts_->verticalHeader()->hide();
    parts_->horizontalHeader()->setStretchLastSection(true);
    parts_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    parts_->setSelectionBehavior(QAbstractItemView::SelectRows);

    start_ = new QPushButton(QStringLiteral("Start"), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setDefault(true);
    useAsList_ = new QPushButton(QStringLiteral("Use as list file..."), this);
    useAsList_->setObjectName(QStringLiteral("useAsListFile"));
    showOnGraph_ = new QPushButton(QStringLiteral("Show on graph"), this);
    showOnGraph_->setObjectName(QStringLiteral("showOnGraph"));
    cancel_ = new QPushButton(QStringLiteral("Close"), this);
    cancel_->setObjectName(QStringLiteral("cancel"));
    // A QDialog makes an auto-default button the default while it has the focus. Turning that off,
    // here and for the buttons in the form, leaves Enter with Start.
    for (QPushButton* button : {useAsList_, showOnGraph_, cancel_}) {
        button->setAutoDefault(false);
    }
    useAsList_->setEnabled(false);
    showOnGraph_->setEnabled(false);
    connect(start_, &QPushButton::clicked, this, &OptimiseDialog::startSearch);
    connect(cancel_, &QPushButton::clicked, this, &OptimiseDialog::reject);
    connect(useAsList_, &QPushButton::clicked, this, &OptimiseDialog::useAsListFile);
    connect(showOnGraph_, &QPushButton::clicked, this, &OptimiseDialog::showOnGraph);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(start_);
    buttons->addStretch();
    buttons->addWidget(useAsList_);
    buttons->addWidget(showOnGraph_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputs_);
    layout->addWidget(problem_);
    layout->addWidget(progress_);
    layout->addWidget(progressText_);
    layout->addWidget(summary_);
    layout->addWidget(parts_, 1);
    layout->addLayout(buttons);
    resize(std::max(sizeHint().width(), 640), 560);

    // Set up here but not started: setSearching runs the timer for as long as a search does.
    poll_.setInterval(pollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &OptimiseDialog::showProgress);
}

OptimiseDialog::~OptimiseDialog() = default;

QLineEdit* OptimiseDialog::addField(QFormLayout& fields, const char* name, const QString& caption) {
    auto* field = new QLineEdit(inputs_);
    field->setObjectName(QString::fromLatin1(name));
    fields.addRow(caption, field);
    return field;
}

// Adds a row with a path field and a Browse button, and returns the field. Browsing just puts the
// chosen path into the field; nothing is read or checked until startSearch. The object names are
// `name` and `name` with "Browse" added, such as "mask" and "maskBrowse".
QLineEdit* OptimiseDialog::addFileField(QFormLayout& fields, const char* name,
                                        const QString& caption) {
    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit(inputs_);
    field->setObjectName(QString::fromLatin1(name));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), inputs_);
    browse->setObjectName(QString::fromLatin1(name) + QStringLiteral("Browse"));
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this, field] {
        FileDialogRequest request;
        request.kind = FileDialogKind::Open;
        request.proposedPath = field->text();
        if (const std::optional<QString> chosen = askFileName(this, request)) {
            field->setText(*chosen);
        }
    });
    row->addWidget(field);
    row->addWidget(browse);
    fields.addRow(caption, row);
    return field;
}

void OptimiseDialog::setTarget(const QString& ohms) {
    target_->setText(ohms.trimmed());
}

// startSearch reads the band back from these texts, so the search uses the frequencies as rounded
// here.
void OptimiseDialog::setBand(double fromHz, double toHz) {
    fromHz_->setText(shortNumber(fromHz));
    toHz_->setText(shortNumber(toHz));
}

// The single target value as typed, or nothing when a mask is named, because the mask is then the
// target. The text is not checked and may be empty.
std::optional<QString> OptimiseDialog::flatTarget() const {
    if (!mask_->text().trimmed().isEmpty()) {
        return std::nullopt;
    }
    return target_->text().trimmed();
}

// The net path as it was when the last search started, not what the field says now. It is empty
// before a first search and when that search had no net; index 2 follows the order set in
// startSearch.
QString OptimiseDialog::netOfSearch() const {
    return inputPaths_.size() == 3 ? QString::fromStdString(inputPaths_[2]) : QString();
}

void OptimiseDialog::startSearch() {
    if (search_.isRunning()) {
        return;
    }
    OptimiseFieldTexts texts;
    texts.libraryPath = library_->text().toStdString();
    texts.fromHz = fromHz_->text().toStdString();
    texts.toHz = toHz_->text().toStdString();
    texts.target = target_->text().toStdString();
    // A field holding just spaces counts as not filled in. Otherwise the path goes on untrimmed,
    // since a file name may begin or end with a space.
    texts.maskPath =
        mask_->text().trimmed().isEmpty() ? std::string() : mask_->text().toStdString();
    texts.netPath = net_->text().trimmed().isEmpty() ? std::string() : net_->text().toStdString();
    texts.objective = static_cast<OptimiseObjective>(objective_->currentData().toInt());
    texts.maxTotal = maxTotal_->text().toStdString();
    texts.timeLimit = timeLimit_->text().toStdString();
    PreparedOptimise prepared = prepareOptimise(texts);
    // The old answer goes before the new input is judged, so a refused start cannot leave a table
    // and working buttons that no longer match the fields.
    result_.reset();
    savedPath_.clear();
    parts_->setRowCount(0);
    summary_->clear();
    useAsList_->setEnabled(false);
    showOnGraph_->setEnabled(false);
    if (!prepared.error.empty()) {
        problem_->setText(text(prepared.error));
        return;
    }
    // Also wipes an earlier refusal: the warning is empty when there is none.
    problem_->setText(text(prepared.warning));
    // Stored once the input is accepted. The counts of the result refer to the entries of this
    // library, so it must not change until the next search.
    libraryFile_ = std::move(prepared.library);
    // The order is fixed: saveList takes the library's folder from index 0 and netOfSearch reads
    // the net from index 2.
    inputPaths_ = {texts.libraryPath, texts.maskPath, texts.netPath};
    search_.start(std::move(prepared.problem), prepared.timeLimitSeconds);
    setSearching(true);
    // Called once directly, so that the bar and its text are right without waiting for the first
    // tick.
    showProgress();
}

// Switches the dialog between filling in and searching. The button that closes it becomes Cancel
// and takes the focus, because the form and Start, one of which had it, are now disabled.
void OptimiseDialog::setSearching(bool searching) {
    inputs_->setEnabled(!searching);
    start_->setEnabled(!searching);
    cancel_->setText(searching ? QStringLiteral("Cancel") : QStringLiteral("Close"));
    progress_->setVisible(searching);
    if (searching) {
        poll_.start();
        cancel_->setFocus();
    } else {
        poll_.stop();
        progressText_->clear();
    }
}

// The bar shows how close the bound has come to the best bank: it is full
// when the best is proven.
void OptimiseDialog::showProgress() {
    // Asked first on each tick. Once a result comes, setSearching(false) stops the timer before
    // the result is shown, so no later tick asks again.
    if (std::optional<OptimiseResult> result = search_.collect()) {
        setSearching(false);
        showResult(*result);
        return;
    }
    const OptimiseProgress& progress = search_.progress();
    // A negative value stands for no bank found so far. The numbers are loaded one by one while
    // the search goes on, so they may belong to slightly different moments.
    const double best = progress.best.load();
    const double bound = progress.lowerBound.load();
    // Still the objective of the running search, as the combo box is disabled until it ends.
    const auto objective = static_cast<OptimiseObjective>(objective_->currentData().toInt());
    QString line = best < 0 ? QStringLiteral("No bank found yet")
                            : QStringLiteral("Best so far: ") + objectiveText(objective, best);
    line += QStringLiteral("; none can do better than ") + objectiveText(objective, bound) +
            QStringLiteral("; ") + QString::number(progress.nodes.load()) +
            QStringLiteral(" boxes explored");
    progressText_->setText(line);
    // With a best of 16 and a bound of 12 the bar stands at 750 of 1000, and at 16 and 16 it is
    // full. The cap at 1.0 keeps it in range, and a best of 0 goes to the busy bar instead of
    // dividing by zero.
    if (best > 0) {
        progress_->setRange(0, progressSteps);
        progress_->setValue(
            static_cast<int>(std::lround(progressSteps * std::min(1.0, bound / best))));
    } else {
        progress_->setRange(0, 0); // busy: nothing to measure against yet
    }
}

void OptimiseDialog::showResult(const OptimiseResult& result) {
    result_ = result;
    QString words = text(resultSummary(result)).trimmed();
    // A search that failed has its reason shown in place of the summary.
    if (!search_.failure().empty()) {
        words = QStringLiteral("The search failed: ") + text(search_.failure());
    }
    summary_->setText(words);
    const bool found =
        result.status == OptimiseStatus::Optimal || result.status == OptimiseStatus::Feasible;
    parts_->setRowCount(0);
    if (found) {
        const CapacitorBank& bank = *libraryFile_.bank;
        for (size_t e = 0; e < result.counts.size(); ++e) {
            // Parts the bank does not use get no row, so row and entry numbers differ: counts of
            // 0, 3, 0, 2 give two rows, for entries 2 and 4.
            if (result.counts[e] == 0) {
                continue;
            }
            // `counts` starts at 0 for the first entry, while the bank's arrays hold that entry at
            // index 1.
            const size_t slot = e + 1;
            const int row = parts_->rowCount();
            parts_->insertRow(row);
            // The bank is in farads and henries, the headings in uF and nH: 1e-7 F shows as 0.1
            // and 5e-10 H as 0.5.
            const QString cells[] = {QString::number(slot),
                                     QString::number(result.counts[e]),
                                     shortNumber(bank.capacitance[slot] * 1e6),
                                     shortNumber(bank.inductance[slot] * 1e9),
                                     shortNumber(bank.resistance[slot]),
                                     text(bank.notes[slot]).trimmed()};
            for (int column = 0; column < 6; ++column) {
                parts_->setItem(row, column, new QTableWidgetItem(cells[column]));
            }
        }
        parts_->resizeColumnsToContents();
    }
    // Files only from a search that ran to its end, as in the batch program.
    const bool complete = found && !result.stopped;
    useAsList_->setEnabled(complete);
    showOnGraph_->setEnabled(complete);
}

// Cancel, Escape and the window's close button all come through here. During a search they ask it
// to stop and leave the dialog open; the timer keeps running and collects the result, and the next
// call closes the dialog.
void OptimiseDialog::reject() {
    if (search_.isRunning()) {
        search_.stop();
        return; // the result shows once the search has stopped
    }
    QDialog::reject();
}

// Writes the library with the counts of the result as a new list file and returns its path.
// Nothing comes back when there is no result, the user cancels, the name is refused or the write
// fails; savedPath_ then keeps its earlier value.
std::optional<QString> OptimiseDialog::saveList() {
    if (!result_) {
        return std::nullopt;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    // The first save after a search proposes the library's folder; later ones propose the file
    // saved last.
    request.proposedPath =
        savedPath_.isEmpty() ? QFileInfo(text(inputPaths_[0])).absolutePath() : savedPath_;
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = askFileName(this, request);
    if (!chosen) {
        return std::nullopt;
    }
    const std::string path = chosen->toStdString();
    // Saving over the library, the mask or the net would replace what the search was run on. The
    // test asks whether both names lead to the same file, not whether the texts match, and passes
    // over the inputs that were not given.
    for (const std::string& input : inputPaths_) {
        if (!input.empty() && sameFile(path, input)) {
            showMessageBox(this, text("Cannot create list file \"" + printableName(path) +
                                      "\": it is an input of this search"));
            return std::nullopt;
        }
    }
    OutputFile file("list file");
    // The steps depend on each other: nothing is written unless the file could be created, and the
    // path is remembered only after commit reports no problem.
    std::optional<FileProblem> problem = file.create(path);
    if (!problem) {
        file.write(libraryWithCounts(libraryFile_, result_->counts));
        problem = file.commit();
    }
    if (problem) {
        showMessageBox(this, text(problem->message()));
        return std::nullopt;
    }
    savedPath_ = *chosen;
    problem_->setText(QStringLiteral("Saved as ") + text(printableName(path)));
    return savedPath_;
}

// The returned path is not needed here: saveList shows its own messages and keeps the path in
// savedPath_, and the dialog stays open.
void OptimiseDialog::useAsListFile() {
    saveList();
}

void OptimiseDialog::showOnGraph() {
    // A list already saved from this search is used again without asking, as startSearch clears
    // savedPath_. If there is none and the save does not go through, the dialog stays open.
    if (savedPath_.isEmpty() && !saveList()) {
        return;
    }
    // Set before accept, so that the path is in place when the dialog closes.
    listToShow_ = savedPath_;
    accept();
}

} // namespace bypass
