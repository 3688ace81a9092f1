#include "platform/help_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <QDesktopServices>
#include <QUrl>
#endif

namespace bypass {

namespace {

DesktopOpener& currentOpener() {
    static DesktopOpener opener;
    return opener;
}

// Tells of a failure from the event loop, as a failure of a started opener is.
void reportLater(QObject* context, ViewerFailed failed, const QString& reason) {
    QTimer::singleShot(0, context, [failed = std::move(failed), reason] { failed(reason); });
}

#if defined(Q_OS_WIN)

void startOpener(const QString& filePath, QObject* context, ViewerFailed failed) {
    // The shell opens the file in a process of its own and says at once
    // whether it could.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(filePath))) {
        reportLater(context, std::move(failed),
                    QStringLiteral("no program to open it could be started"));
    }
}

#else

#if defined(Q_OS_MACOS)
const QString openerName = QStringLiteral("open");
#else
const QString openerName = QStringLiteral("xdg-open");
#endif

// Why the opener says it failed, from its exit code.
QString openerFailure(int exitCode) {
#if !defined(Q_OS_MACOS)
    // The exit codes xdg-open documents.
    const char* meaning = nullptr;
    switch (exitCode) {
    case 1:
        meaning = "did not understand the request";
        break;
    case 2:
        meaning = "could not find the file";
        break;
    case 3:
        meaning = "found no program to open it";
        break;
    case 4:
        meaning = "could not open it";
        break;
    default:
        break;
    }
    if (meaning != nullptr) {
        return QStringLiteral("\"%1\" %2 (exit code %3)")
            .arg(openerName, QString::fromLatin1(meaning))
            .arg(exitCode);
    }
#endif
    return QStringLiteral("\"%1\" ended with exit code %2").arg(openerName).arg(exitCode);
}

// The opener hands the file to the desktop's viewer and ends, with an exit
// code that says whether it could. It runs as a child so that its end can be
// told, and is never waited for. Its errors go where the program's do; its
// standard output goes to a file of its own: where no graphical viewer is
// found it may hand the page to a text browser, which writes it there and
// ends well, although nothing was shown. A file, not a pipe, so that a viewer
// it leaves running can still write to it after it is gone.
void startOpener(const QString& filePath, QObject* context, ViewerFailed failed) {
    const QString opener = QStandardPaths::findExecutable(openerName);
    if (opener.isEmpty()) {
        reportLater(context, std::move(failed),
                    QStringLiteral("there is no program \"%1\" to open it").arg(openerName));
        return;
    }
    // Not owned by the context: an opener still running when the window or
    // the program goes is left to finish, not killed. It deletes itself when
    // it ends.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    // Removed with the process.
    auto* output =
        new QTemporaryFile(QDir::tempPath() + QStringLiteral("/bypasscalc-opener-XXXXXX"), process);
    if (output->open()) {
        output->close();
        process->setStandardOutputFile(output->fileName());
    } else {
        process->setStandardOutputFile(QProcess::nullDevice());
    }
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [process, failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             failed(QStringLiteral("\"%1\" could not be started (%2)")
                                        .arg(openerName, process->errorString()));
                         }
                     });
    QObject::connect(process, &QProcess::finished, context,
                     [failed, output](int exitCode, QProcess::ExitStatus status) {
                         if (status == QProcess::CrashExit) {
                             failed(QStringLiteral("\"%1\" stopped abnormally").arg(openerName));
                         } else if (exitCode != 0) {
                             failed(openerFailure(exitCode));
                         } else if (QFileInfo(output->fileName()).size() > 0) {
                             failed(QStringLiteral("\"%1\" wrote it to its standard output "
                                                   "instead of showing it")
                                        .arg(openerName));
                         }
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                         }
                     });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    // An absolute path cannot be taken for one of the opener's options.
    process->start(opener, {QFileInfo(filePath).absoluteFilePath()});
}

#endif

} // namespace

void openInDesktopViewer(const QString& filePath, QObject* context, ViewerFailed failed) {
    if (currentOpener()) {
        currentOpener()(filePath, std::move(failed));
        return;
    }
    startOpener(filePath, context != nullptr ? context : QCoreApplication::instance(),
                std::move(failed));
}

DesktopOpener setDesktopOpener(DesktopOpener opener) {
    DesktopOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

} // namespace bypass
