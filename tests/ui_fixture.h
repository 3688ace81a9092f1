// Widget tests on the offscreen screen. A test refuses to run on any other
// platform (it would take over the desktop's windows and clipboard), and a
// modal window that nobody answers is closed within two seconds and fails the
// test, instead of hanging it.
#pragma once

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace bypass {

// Fails the test when the same modal window is still open one interval after
// it was first seen; a dialog a test answers at once is never caught.
class FastModalWatchdog {
  public:
    explicit FastModalWatchdog(int milliseconds = 1000) {
        timer_.setInterval(milliseconds);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal != nullptr && modal == seen_) {
                ADD_FAILURE() << "a modal window was left open: "
                              << modal->windowTitle().toStdString();
                modal->close();
                modal = nullptr;
            }
            seen_ = modal;
        });
        timer_.start();
    }

  private:
    QTimer timer_;
    QPointer<QWidget> seen_;
};

class OffscreenUiTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), "offscreen")
            << "widget tests run on the offscreen platform only (QT_QPA_PLATFORM=offscreen)";
    }

    FastModalWatchdog watchdog;
};

} // namespace bypass
