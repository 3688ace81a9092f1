#include "mainwindow/help_command.h"

#include "build_info.h"
#include "mainwindow/help_window.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace bypass {

namespace {

const QString helpFileName = QStringLiteral("kelvohelp.html");

} // namespace

QString helpFilePathFor(const QString& programFolder) {
    const QDir folder(programFolder);
    const QString installed = QDir::cleanPath(folder.filePath(
        QString::fromUtf8(build::dataFolderFromPrograms) + QLatin1Char('/') + helpFileName));
    const QString beside = folder.filePath(helpFileName);
    if (!QFileInfo(installed).isFile() && QFileInfo(beside).isFile()) {
        return beside;
    }
    return installed;
}

QString helpFilePath() {
    return helpFilePathFor(QCoreApplication::applicationDirPath());
}

void showHelpInOwnWindow(QWidget* parent, const QString& helpFile, const QString& reason) {
    HelpWindow* window = parent != nullptr
                             ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly)
                             : nullptr;
    if (window == nullptr) {
        window = new HelpWindow(parent);
        if (parent == nullptr) {
            window->setAttribute(Qt::WA_DeleteOnClose);
        }
    }
    if (!window->showPage(helpFile, reason)) {
        if (parent == nullptr) {
            delete window;
        }
        showMessageBox(parent, QStringLiteral("Cannot open the help file \"%1\": %2.")
                                   .arg(QDir::toNativeSeparators(helpFile), reason));
    }
}

void openHelp(QWidget* parent, const QString& helpFile) {
    // A viewer started on a missing file fails in its own window, long after
    // this returns; checking first lets the message name the path.
    if (QFileInfo(helpFile).isFile()) {
        // The viewer is not waited for; should it fail, the page is shown
        // here instead.
        openInDesktopViewer(helpFile, parent, [parent, helpFile](const QString& reason) {
            showHelpInOwnWindow(parent, helpFile, reason);
        });
        return;
    }
    showMessageBox(parent, QStringLiteral("Cannot open the help file \"%1\".")
                               .arg(QDir::toNativeSeparators(helpFile)));
}

} // namespace bypass
