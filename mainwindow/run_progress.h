// The run in progress, as the main window sees it: one run at a time, its
// progress bar beside Start, the window kept painted while the sweep goes on,
// every input held back except Escape, which asks the run to stop.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;
class QWidget;

namespace bypass {

class RunProgress : public QObject {
    Q_OBJECT

  public:
    // The bar goes on the client area, just above Start, hidden until a run
    // has gone on for a while.
    explicit RunProgress(QWidget* client);

    // Marks a run as started; false when one already is, in which case the
    // caller must not start another. The hint beside the bar says what
    // Escape stops (a run, or another long job of the window).
    bool begin(const QString& stopHint = QStringLiteral("Esc stops the run"));
    // The run has ended: the bar goes.
    void end();
    bool inFlight() const { return inFlight_; }

    // Asked to stop by Escape during the run.
    const std::atomic<bool>* stopFlag() const { return &stopRequested_; }

    // Between blocks of sweep points: shows the share done once the run has
    // gone on for a while, and lets the windows repaint a few dozen times a
    // second, with the input held back.
    void update(std::int64_t pointsDone, std::int64_t pointsTotal);

    // How long a run goes before its bar appears (tests shorten it).
    void setDelay(int milliseconds) { delayMs_ = milliseconds; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QProgressBar* bar_;
    QLabel* stopHint_; // "Esc stops the run", shown with the bar
    QElapsedTimer runClock_;
    QElapsedTimer lastPaint_;
    std::atomic<bool> stopRequested_{false};
    bool inFlight_ = false;
    int delayMs_ = 500;
};

} // namespace bypass
