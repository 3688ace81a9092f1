#include "tests/qt_tests.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace bypass {

int runTestsInQtApplication(int argc, char** argv) {
    // Listing the tests at build time runs this too, without ctest's
    // environment and often without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    // Widgets need a QApplication, which also renders the canvases' text.
    QApplication app(argc, argv);
    // A test that closes its last window goes on to the next test.
    QApplication::setQuitOnLastWindowClosed(false);
    // The settings the main window remembers go to a folder of the test
    // run's own, never to the user's.
    const QTemporaryDir settings(QDir::tempPath() + QStringLiteral("/bypasscalc-settings-XXXXXX"));
    if (!settings.isValid()) {
        return 1;
    }
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QSettings::setPath(QSettings::IniFormat, scope, settings.path());
    }
    return RUN_ALL_TESTS();
}

} // namespace bypass
