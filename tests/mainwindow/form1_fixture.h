// A main window on the offscreen screen with every desktop interaction caught:
// message boxes are recorded, beeps counted, and file dialogs and the help
// viewer answered by the test. A modal window left open by mistake is closed
// by a watchdog and fails the test instead of hanging it.
#pragma once

#include "mainwindow/form1.h"
#include "platform/beep.h"
#include "platform/file_dialog.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "tests/scratch_folder.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// Test failures show Qt's values as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << text.toStdString();
}
inline void PrintTo(const QPoint& point, std::ostream* out) {
    *out << "(" << point.x() << ", " << point.y() << ")";
}
inline void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}
inline void PrintTo(const QColor& colour, std::ostream* out) {
    *out << "rgb(" << colour.red() << ", " << colour.green() << ", " << colour.blue() << ")";
}

namespace bypass {

// Closes whatever modal window is open when it fires, and fails the test.
// A real modal box only runs while its own event loop does, which is exactly
// when this timer can fire.
class ModalWatchdog {
  public:
    explicit ModalWatchdog(int milliseconds = 10000) {
        timer_.setInterval(milliseconds);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal window was left open: "
                              << modal->windowTitle().toStdString();
                modal->close();
            }
        });
        timer_.start();
    }

  private:
    QTimer timer_;
};

class Form1Test : public testing::Test {
  public:
    void SetUp() override {
        folder = makeScratchFolder("bypass_form1");

        previousMessageHandler = setMessageBoxHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text.toStdString()); });
        previousBeep = setBeepHandler([this] { ++beeps; });
        previousDialog = setFileDialogHandler(
            [this](QWidget*, const FileDialogRequest& request) -> std::optional<QString> {
                dialogRequests.push_back(request);
                if (dialogAnswers.empty()) {
                    ADD_FAILURE() << "a file dialog nobody expected";
                    return std::nullopt;
                }
                // A QString, not a copied optional: GCC 12 warns falsely about the latter.
                const bool cancelled = !dialogAnswers.front().has_value();
                const QString answer = dialogAnswers.front().value_or(QString());
                dialogAnswers.pop_front();
                if (cancelled) {
                    return std::nullopt;
                }
                return answer;
            });
        previousOpener = setDesktopOpener([this](const QString& path, ViewerFailed failed) {
            openedFiles.push_back(path);
            if (viewerStarts) {
                viewerFailures.push_back(std::move(failed));
            } else {
                failed(QStringLiteral("no viewer"));
            }
        });

        // Each test starts with no remembered settings, in a folder of its own.
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
            QSettings::setPath(QSettings::IniFormat, scope,
                               QString::fromStdString((folder / "settings").string()));
        }

        form = std::make_unique<Form1>();
        form->show();
    }

    // The program started again on the settings the last one left.
    void restart() {
        form.reset();
        form = std::make_unique<Form1>();
        form->show();
    }

    void TearDown() override {
        form.reset();
        setMessageBoxHandler(std::move(previousMessageHandler));
        setBeepHandler(std::move(previousBeep));
        setFileDialogHandler(std::move(previousDialog));
        setDesktopOpener(std::move(previousOpener));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A control of the main window by its name; fails the test when missing.
    template <typename Widget> Widget* control(const char* name) {
        auto* widget = form->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* box(const char* name) { return control<QLineEdit>(name); }
    QString text(const char* name) { return box(name)->text(); }

    // Types into a text box key by key, as a user would.
    void type(const char* name, const QString& keys) {
        QLineEdit* field = box(name);
        field->setFocus();
        QTest::keyClicks(field, keys);
    }
    void clearAndType(const char* name, const QString& keys) {
        box(name)->clear();
        type(name, keys);
    }
    void click(const char* name) {
        QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton);
    }

    // The button of a window with this caption.
    static QPushButton* buttonWithCaption(QWidget& window, const QString& caption) {
        for (QPushButton* button : window.findChildren<QPushButton*>()) {
            // The caption as shown, without its mnemonic mark.
            if (QString(button->text()).remove(QLatin1Char('&')) == caption) {
                return button;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::string write(const std::string& name, const std::string& contents) const {
        writeFile(folder / name, contents);
        return path(name);
    }

    static std::string read(const std::string& file) { return readFile(file); }

    std::filesystem::path folder;
    std::unique_ptr<Form1> form;
    std::vector<std::string> messages;
    int beeps = 0;
    std::vector<FileDialogRequest> dialogRequests;
    std::deque<std::optional<QString>> dialogAnswers; // nullopt: the user cancels
    std::vector<QString> openedFiles;
    bool viewerStarts = true;
    // One for each viewer started: the test calls it to have that viewer fail.
    std::vector<ViewerFailed> viewerFailures;
    ModalWatchdog watchdog;

  private:
    MessageBoxHandler previousMessageHandler;
    BeepHandler previousBeep;
    FileDialogHandler previousDialog;
    DesktopOpener previousOpener;
};

// End and closing the main window leave the event loop, so these run inside
// it; a second timer ends the loop and fails the test if they do not.
inline void expectEventLoopEndsAfter(const std::function<void()>& action) {
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    guard.start(10000);
    QTimer::singleShot(0, action);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
}

} // namespace bypass
