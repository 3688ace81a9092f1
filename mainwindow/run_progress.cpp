#include "mainwindow/run_progress.h"

#include "graph/window_twips.h"
#include "platform/long_job_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>
#include <QWindow>

namespace bypass {

namespace {

// A message box that opens while a run goes on (Help's viewer failing, say)
// takes its input, window and widgets alike; every other window does not.
bool belongsToModalWindow(QObject* watched) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return false;
    }
    if (const auto* window = qobject_cast<const QWindow*>(watched)) {
        return window == modal->windowHandle();
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == modal;
}

} // namespace

RunProgress::RunProgress(QWidget* client)
    : QObject(client), bar_(new QProgressBar(client)),
      stopHint_(new QLabel(QStringLiteral("Esc stops the run"), client)) {
    bar_->setObjectName(QStringLiteral("RunProgress"));
    bar_->setGeometry(screenRect(6960, 6330, 1095, 240));
    bar_->setRange(0, 1000);
    bar_->setTextVisible(true);
    bar_->setFormat(QStringLiteral("%p %"));
    bar_->setAccessibleName(QStringLiteral("Run progress"));
    bar_->hide();
    // Beside the bar, so that the way out of a long run is in plain sight.
    stopHint_->setObjectName(QStringLiteral("RunStopHint"));
    stopHint_->setGeometry(screenRect(4680, 6330, 2160, 240));
    stopHint_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stopHint_->hide();
}

bool RunProgress::begin(const QString& stopHint) {
    if (inFlight_) {
        return false;
    }
    stopHint_->setText(stopHint);
    inFlight_ = true;
    stopRequested_ = false;
    runClock_.start();
    lastPaint_.start();
    return true;
}

void RunProgress::end() {
    bar_->hide();
    stopHint_->hide();
    runClock_.invalidate();
    inFlight_ = false;
}

void RunProgress::update(std::int64_t pointsDone, std::int64_t pointsTotal) {
    if (!runClock_.isValid()) {
        return; // a run not started through begin()
    }
    if (runClock_.elapsed() >= delayMs_ && pointsTotal > 0) {
        bar_->setValue(static_cast<int>(pointsDone * 1000 / pointsTotal));
        bar_->show();
        stopHint_->show();
    }
    // Painting a few dozen times a second is plenty, and costs the sweep nothing.
    if (lastPaint_.elapsed() >= 30) {
        lastPaint_.restart();
        qApp->installEventFilter(this);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
    }
}

bool RunProgress::eventFilter(QObject* watched, QEvent* event) {
    if (belongsToModalWindow(watched)) {
        return QObject::eventFilter(watched, event); // answered while the run waits
    }
    if (asksLongJobToStop(*event)) {
        stopRequested_ = true;
    }
    return holdsInputDuringLongJob(*event) || QObject::eventFilter(watched, event);
}

} // namespace bypass
