#include "graph/step_response_window.h"

#include "engine/files/output_file.h"
#include "graph/step_plot.h"
#include "platform/screen_fit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFileDialog>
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

    connect(ampsEdit_, &QLineEdit::textEdited, this, [this] { ampsTyped_ = true; });
    connect(ampsEdit_, &QLineEdit::editingFinished, this, &StepResponseWindow::recompute);
    connect(riseEdit_, &QLineEdit::editingFinished, this, &StepResponseWindow::recompute);
    connect(logTime_, &QCheckBox::toggled, plot_, qOverload<>(&QWidget::update));
    connect(saveCsvButton, &QPushButton::clicked, this, &StepResponseWindow::saveCsvAsked);
    connect(savePictureButton, &QPushButton::clicked, this, &StepResponseWindow::savePictureAsked);
}

void StepResponseWindow::showCurves(const std::vector<DrawnCurve>& curves) {
    curves_ = curves;
    // The load step of the rail the newest target came from, until one is typed.
    const auto withRail = std::find_if(curves_.rbegin(), curves_.rend(),
                                       [](const DrawnCurve& curve) { return curve.rail; });
    if (!ampsTyped_ && withRail != curves_.rend()) {
        ampsEdit_->setText(numberText(withRail->rail->stepAmps));
    }
    recompute();
}

void StepResponseWindow::recompute() {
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
        responses_.push_back(curveStepResponse(curve, load));
    }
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
        planeLossIgnored = planeLossIgnored || response.planeLossIgnored;
        lines << line;
    }
    if (lines.isEmpty()) {
        return QStringLiteral("no curve is drawn");
    }
    if (planeLossIgnored) {
        lines << QString::fromUtf8(planeLossNote);
    }
    return lines.join(QLatin1Char('\n'));
}

std::string StepResponseWindow::saveCsv(const std::string& fileName) const {
    const std::string text = stepResponsesCsv(responses_);
    if (text.empty()) {
        return "no step response to save";
    }
    OutputFile file("transient CSV file");
    if (auto problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(text);
    if (auto problem = file.commit()) {
        return problem->message();
    }
    return {};
}

std::string StepResponseWindow::savePicture(const std::string& fileName) const {
    const QPixmap picture = plot_->grab();
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    OutputFile file("picture");
    if (auto problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (auto problem = file.commit()) {
        return problem->message();
    }
    return {};
}

void StepResponseWindow::saveCsvAsked() {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save CSV"), QString(),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!name.isEmpty()) {
        const std::string error = saveCsv(name.toStdString());
        summary_->setText(error.empty() ? summaryText() : QString::fromStdString(error));
    }
}

void StepResponseWindow::savePictureAsked() {
    const QString name = QFileDialog::getSaveFileName(this, QStringLiteral("Save Picture"),
                                                      QString(), QStringLiteral("PNG (*.png)"));
    if (!name.isEmpty()) {
        const std::string error = savePicture(name.toStdString());
        summary_->setText(error.empty() ? summaryText() : QString::fromStdString(error));
    }
}

} // namespace bypass
