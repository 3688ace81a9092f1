#include "graph/step_response_window.h"

#include "engine/files/output_file.h"
#include "engine/net/power_net.h"
#include "engine/transient/transient_csv.h"
#include "platform/screen_fit.h"

#include <QBuffer>
#include <QCheckBox>
#include <QColor>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace bypass {

CurveStepResponse curveStepResponse(const DrawnCurve& curve, const StepLoad& load) {
    CurveStepResponse shown;
    shown.colourName = curve.colourName;
    const NetCircuit circuit =
        curve.net ? *curve.net : applyNet(curve.run.net, curve.run.bank, curve.run.valueCount);
    StepResponseResult result = stepResponse(circuit, load);
    shown.response = std::move(result.response);
    shown.error = result.error;
    return shown;
}

namespace {

QColor curveColour(const std::string& name) {
    QColor colour(QString::fromStdString(name).toLower());
    return colour.isValid() ? colour : QColor(Qt::black);
}

// The droop against time: linear time, or log time from the first time
// after 0.
class StepPlot : public QWidget {
  public:
    StepPlot(const std::vector<CurveStepResponse>& responses, const QCheckBox& logTime,
             QWidget* parent)
        : QWidget(parent), responses_(responses), logTime_(logTime) {
        setMinimumSize(480, 320);
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = QRectF(rect()).adjusted(60, 20, -20, -40);
        double tMin = 0, tMax = 0, vMin = 0, vMax = 0;
        bool any = false;
        for (const CurveStepResponse& shown : responses_) {
            if (!shown.response) {
                continue;
            }
            for (const TimePoint& point : shown.response->droop) {
                if (logTime_.isChecked() && point.timeSeconds <= 0) {
                    continue;
                }
                if (!any) {
                    tMin = tMax = point.timeSeconds;
                    vMin = vMax = point.value;
                    any = true;
                }
                tMin = std::min(tMin, point.timeSeconds);
                tMax = std::max(tMax, point.timeSeconds);
                vMin = std::min(vMin, point.value);
                vMax = std::max(vMax, point.value);
            }
            vMax = std::max(vMax, shown.response->worstCaseDroopVolts);
        }
        painter.setPen(Qt::black);
        painter.drawRect(area);
        if (!any || tMax <= tMin) {
            return;
        }
        vMin = std::min(vMin, 0.0);
        if (vMax <= vMin) {
            vMax = vMin + 1;
        }
        const bool logTime = logTime_.isChecked();
        auto xOf = [&](double t) {
            const double f =
                logTime ? (std::log10(t) - std::log10(tMin)) / (std::log10(tMax) - std::log10(tMin))
                        : (t - tMin) / (tMax - tMin);
            return area.left() + f * area.width();
        };
        auto yOf = [&](double v) {
            return area.bottom() - (v - vMin) / (vMax - vMin) * area.height();
        };
        painter.drawText(QPointF(area.left(), area.bottom() + 16),
                         QString::number(tMin, 'g', 3) + QStringLiteral(" s"));
        painter.drawText(QPointF(area.right() - 60, area.bottom() + 16),
                         QString::number(tMax, 'g', 3) + QStringLiteral(" s"));
        painter.drawText(QPointF(4, area.top() + 10), QString::number(vMax, 'g', 3) + " V");
        painter.drawText(QPointF(4, area.bottom()), QString::number(vMin, 'g', 3) + " V");
        for (const CurveStepResponse& shown : responses_) {
            if (!shown.response) {
                continue;
            }
            const StepResponse& response = *shown.response;
            const QColor colour = curveColour(shown.colourName);
            QPainterPath path;
            bool started = false;
            for (const TimePoint& point : response.droop) {
                if (logTime && point.timeSeconds <= 0) {
                    continue;
                }
                const QPointF at(xOf(point.timeSeconds), yOf(point.value));
                if (started) {
                    path.lineTo(at);
                } else {
                    path.moveTo(at);
                    started = true;
                }
            }
            painter.setPen(QPen(colour, 1.5));
            painter.drawPath(path);
            painter.setPen(QPen(colour, 1, Qt::DashLine));
            const double worstY = yOf(response.worstCaseDroopVolts);
            painter.drawLine(QPointF(area.left(), worstY), QPointF(area.right(), worstY));
            if (!logTime || response.peakTimeSeconds > 0) {
                const QPointF peak(xOf(response.peakTimeSeconds), yOf(response.peakDroopVolts));
                painter.setPen(QPen(colour, 1.5));
                painter.drawEllipse(peak, 4, 4);
            }
        }
    }

  private:
    const std::vector<CurveStepResponse>& responses_;
    const QCheckBox& logTime_;
};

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

    connect(ampsEdit_, &QLineEdit::editingFinished, this, &StepResponseWindow::recompute);
    connect(riseEdit_, &QLineEdit::editingFinished, this, &StepResponseWindow::recompute);
    connect(logTime_, &QCheckBox::toggled, plot_, qOverload<>(&QWidget::update));
    connect(saveCsvButton, &QPushButton::clicked, this, &StepResponseWindow::saveCsvAsked);
    connect(savePictureButton, &QPushButton::clicked, this, &StepResponseWindow::savePictureAsked);
}

void StepResponseWindow::showCurves(const std::vector<DrawnCurve>& curves) {
    curves_ = curves;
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
        if (response.planeLossIgnored) {
            line += QStringLiteral(" (") + QString::fromUtf8(planeLossNote) + QStringLiteral(")");
        }
        lines << line;
    }
    if (lines.isEmpty()) {
        return QStringLiteral("no curve is drawn");
    }
    return lines.join(QLatin1Char('\n'));
}

std::string StepResponseWindow::saveCsv(const std::string& fileName) const {
    const auto shown =
        std::find_if(responses_.begin(), responses_.end(),
                     [](const CurveStepResponse& r) { return r.response.has_value(); });
    if (shown == responses_.end()) {
        return "no step response to save";
    }
    OutputFile file("transient CSV file");
    if (auto problem = file.create(fileName)) {
        return problem->message();
    }
    file.write(timePointsCsv(droopCsvHeader, shown->response->droop));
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
