// The program a designer starts: the main window, and the event loop until End.
#include "build_info.h"
#include "engine/sweep/worker_pool.h"
#include "mainwindow/form1.h"
#include "mainwindow/help_command.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>

#include <cstdio>
#include <cstring>

namespace {

const char* const usage = "usage: bypasscalc [--help | --version] [Qt options]\n";

const char* const help =
    "Opens the bypass capacitor impedance calculator's main window: the impedance of\n"
    "a bank of bypass capacitors in parallel from 10^5 to 10^10 Hz, its minima and\n"
    "maxima in a report file, and a log-log graph on which runs can be overlaid.\n"
    "\n"
    "  --help       show this text and where the help page is\n"
    "  --version    show the version\n"
    "\n"
    "Qt's own options, such as -platform NAME, -style NAME or -reverse, are taken\n"
    "as by any Qt program. bypasscalc-batch performs runs without a window.\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before any window exists, so they work without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("bypasscalc %s\n", bypass::build::version);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            const QCoreApplication core(argc, argv); // for the program's folder
            std::printf("%s\n%s\nHelp page: %s\n", usage, help,
                        QDir::toNativeSeparators(bypass::helpFilePath()).toLocal8Bit().constData());
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationVersion(QString::fromUtf8(bypass::build::version));
    // The desktop matches the windows to the menu entry by this name.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(bypass::build::appId));
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/bypasscalc-48.png"));
    icon.addFile(QStringLiteral(":/icons/bypasscalc-256.png"));
    QApplication::setWindowIcon(icon);
    // The program ends through End or by closing the main window; closing a
    // graph window only brings the main window back.
    QApplication::setQuitOnLastWindowClosed(false);
    // The sweep's workers, one per hardware thread, for every run of the session.
    bypass::WorkerPool workers(bypass::hardwareThreadCount());
    bypass::Form1 mainWindow;
    mainWindow.setWorkerPool(&workers);
    mainWindow.show();
    return QApplication::exec();
}
