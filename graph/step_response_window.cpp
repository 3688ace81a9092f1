/*
 * Turns the drawn curves and a typed load step into step responses, and shows them as a plot and a
 * text summary that can be saved. New curves or a finished edit lead to recompute, which rebuilds
 * responses_ from curves_ and the two fields; the plot reads that same vector by reference, so
 * each rebuild ends with a repaint. Saving works from the results already there: the CSV from
 * responses_, the picture from the plot as it stands. Both saves turn away the files of drawn runs
 * first and report a problem as text, with an empty string for success.
 */
#include "graph/step_response_window.h"

#include "engine/files/output_file.h"
#include "engine/results/curve_export.h"
#include "graph/step_plot.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/screen_fit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace bypass {

namespace {

QString numberText(double value) {
    return QString::number(value, 'g', 10);
}

} // namespace

StepResponseWindow::StepResponseWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setWindowTitle(QStringLiteral("Step Response"));
    ampsEdit_ = new QLineEdit(QStringLiteral("1"), this);
    ampsEdit_->setObjectName(QStringLiteral("StepAmps"));
    riseEdit_ = new QLineEdit(QStringLiteral("1e-9"), this);
    riseEdit_->setObjectName(QStringLiteral("RiseSeconds"));
    logTime_ = new QCheckBox(QStringLiteral("&Log time"), this);
    logTime_->setObjectName(QStringLiteral("LogTime"));
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("StepSummary"));
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary_->setWordWrap(true);
    // The check box must exist by now, since the plot keeps a reference to it as well as to
    // responses_.
    plot_ = new StepPlot(responses_, *logTime_, this);
    plot_->setObjectName(QStringLiteral("StepPlot"));
    auto* saveCsvButton = new QPushButton(QStringLiteral("Save &CSV..."), this);
    auto* savePictureButton = new QPushButton(QStringLiteral("Save &Picture..."), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Load step (A):"), ampsEdit_);
    form->addRow(QStringLiteral("Rise time (s):"), riseEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(logTime_);
    buttons->addStretch();
    buttons->addWidget(saveCsvButton);
    buttons->addWidget(savePictureButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(plot_, 1);
    layout->addWidget(summary_);
    layout->addLayout(buttons);

    // Room for the droop's first nanoseconds and its settling side by side.
    resize(860, 620);

    // textEdited comes from the user's typing and not from setText, so the value filled in by
    // showCurves does not count as typed.
    connect(ampsEdit_, &QLineEdit::textEdited, this, [this] { ampsTyped_ = true; });
    // editingFinished comes on Return or when the field loses focus, so a half-typed number such
    // as "1e-" is not computed at each key.
    connect(ampsEdit_, &QLineEdit::editingFinished, this, &StepResponseWindow::recompute);
    connect(riseEdit_, &QLineEdit::editingFinished, this, &StepResponseWindow::recompute);
    // The time axis affects only the drawing, so a repaint is enough. The empty qOverload picks
    // the update() without arguments.
    connect(logTime_, &QCheckBox::toggled, plot_, qOverload<>(&QWidget::update));
    connect(saveCsvButton, &QPushButton::clicked, this, &StepResponseWindow::saveCsvAsked);
    connect(savePictureButton, &QPushButton::clicked, this, &StepResponseWindow::savePictureAsked);
}

void StepResponseWindow::showCurves(const std::vector<DrawnCurve>& curves) {
    curves_ = curves;
    // The load step of the rail the newest target came from, until one is typed.
    const auto withRail = std::find_if(curves_.rbegin(), curves_.rend(),
                                       [](const DrawnCurve& curve) { return curve.rail; });
    // The search runs from the back: with rails of 2 A and 5 A followed by a curve without one,
    // the field gets 5. When no curve has a rail it keeps its text. Once set, ampsTyped_ stays set
    // for the window's life.
    if (!ampsTyped_ && withRail != curves_.rend()) {
        ampsEdit_->setText(numberText(withRail->rail->stepAmps));
    }
    // Setting the text does not emit editingFinished, so the new curves have to be computed here.
    recompute();
}

void StepResponseWindow::recompute() {
    // Cleared before the fields are read, so that unreadable input leaves an empty plot and
    // nothing for saveCsv, not the results of an earlier load.
    responses_.clear();
    bool ampsRead = false, riseRead = false;
    StepLoad load;
    load.amps = ampsEdit_->text().toDouble(&ampsRead);
    load.riseSeconds = riseEdit_->text().toDouble(&riseRead);
    if (!ampsRead || !riseRead) {
        summary_->setText(QStringLiteral("the load step and the rise time must be numbers"));
        plot_->update();
        return;
    }
    for (const DrawnCurve& curve : curves_) {
        // A curve without a response gets an entry too, whose error summaryText shows, so the
        // entries stay in the order of curves_.
        responses_.push_back(curveStepResponse(curve, load));
    }
    // Must follow the loop, because summaryText reads responses_.
    summary_->setText(summaryText());
    plot_->update();
}

QString StepResponseWindow::summaryText() const {
    QStringList lines;
    bool planeLossIgnored = false;
    for (const CurveStepResponse& shown : responses_) {
        const QString name = QString::fromStdString(shown.colourName) + QStringLiteral(": ");
        if (!shown.response) {
            lines << name + QString::fromStdString(shown.error);
            continue;
        }
        const StepResponse& response = *shown.response;
        QString line = name + QStringLiteral("peak droop: ") + numberText(response.peakDroopVolts) +
                       QStringLiteral(" V at ") + numberText(response.peakTimeSeconds) +
                       QStringLiteral(" s; worst-case droop: ") +
                       numberText(response.worstCaseDroopVolts) + QStringLiteral(" V");
        if (shown.ripple) {
            line += QStringLiteral("; ") + QString::fromStdString(rippleCaption(*shown.ripple)) +
                    QStringLiteral(": ") +
                    QString::fromStdString(rippleVerdict(response, *shown.ripple));
        }
        // Gathered over the curves, so that the note appears once at the end however many of them
        // it applies to.
        planeLossIgnored = planeLossIgnored || response.planeLossIgnored;
        lines << line;
    }
    // Each entry adds a line, with its error or its figures, so this happens only when responses_
    // is empty.
    if (lines.isEmpty()) {
        return QStringLiteral("no curve is drawn");
    }
    if (planeLossIgnored) {
        lines << QString::fromUtf8(planeLossNote);
    }
    return lines.join(QLatin1Char('\n'));
}

// A file of a drawn run (its report, its list file, its net file) is never
// replaced by what this window saves.
std::string StepResponseWindow::refusedName(const std::string& fileName) const {
    // Returns the whole message for the user, or an empty string when the name may be used.
    const std::string shown = "\"" + printableName(fileName) + "\"";
    for (const DrawnCurve& curve : curves_) {
        std::vector<std::string> runFiles = curveRunFiles(curve.run);
        runFiles.push_back(curve.run.net.fileName);
        for (const std::string& runFile : runFiles) {
            // A run may lack some of these files, and an empty name is skipped so that it is never
            // compared with the target.
            if (!runFile.empty() && sameFile(fileName, runFile)) {
                return "Cannot save the step response as " + shown +
                       ": it is a file of a drawn run";
            }
        }
    }
    return {};
}

namespace {

// Through a temporary file beside the target, renamed over it once complete.
std::string writeFile(const std::string& fileName, const char* kind, std::string_view bytes) {
    // Returns the message of the first step that fails, or an empty string after the commit. When
    // create fails, nothing is written or committed.
    OutputFile file(kind);
    if (auto problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(bytes);
    if (auto problem = file.commit()) {
        return problem->message();
    }
    return {};
}

} // namespace

std::string StepResponseWindow::saveCsv(const std::string& fileName) const {
    // Built before the name is looked at, so having nothing to save is reported first and no file
    // is touched.
    const std::string text = stepResponsesCsv(responses_);
    if (text.empty()) {
        return "There is no step response to save: no drawn curve has one.";
    }
    if (std::string refused = refusedName(fileName); !refused.empty()) {
        return refused;
    }
    return writeFile(fileName, "transient CSV file", text);
}

std::string StepResponseWindow::savePicture(const std::string& fileName) const {
    // Has to come before writeFile, whose commit would replace the run's file.
    if (std::string refused = refusedName(fileName); !refused.empty()) {
        return refused;
    }
    // The plot is painted at its present size and with its present time axis, so the picture
    // matches the window. Without any response it is the empty frame.
    const QPixmap picture = plot_->grab();
    QByteArray bytes;
    {
        // The inner block ends the buffer's life before the bytes it wrote are read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, "PNG")) {
            return "Cannot save the step response as \"" + printableName(fileName) +
                   "\": the picture could not be made";
        }
    }
    // PNG data contains zero bytes, so the length is passed along and not found from a terminator.
    // The view stays valid because bytes outlives the call.
    return writeFile(fileName, "picture",
                     std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The dialog and the error handling are shared; the member pointer picks what is saved, and
// lastPath is the caller's own field, updated in place.
void StepResponseWindow::saveAsked(const QString& nameFilter, QString& lastPath,
                                   std::string (StepResponseWindow::*save)(const std::string&)
                                       const) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.proposedPath = lastPath;
    request.nameFilters = {nameFilter};
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = askFileName(this, request);
    // A cancelled dialog leaves the remembered path alone and shows no message.
    if (!chosen) {
        return;
    }
    // Remembered before the save is tried, so after a failure the next dialog proposes the same
    // path again.
    lastPath = *chosen;
    if (const std::string error = (this->*save)(chosen->toStdString()); !error.empty()) {
        showMessageBox(this, QString::fromStdString(error));
    }
}

// Each kind of file keeps its own path, so saving a picture does not change the name proposed for
// the CSV.
void StepResponseWindow::saveCsvAsked() {
    saveAsked(QStringLiteral("CSV files (*.csv)"), csvPath_, &StepResponseWindow::saveCsv);
}

void StepResponseWindow::savePictureAsked() {
    saveAsked(QStringLiteral("PNG pictures (*.png)"), picturePath_,
              &StepResponseWindow::savePicture);
}

} // namespace bypass
