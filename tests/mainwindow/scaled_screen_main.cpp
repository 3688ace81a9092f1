// The main window on a 1920 x 1080 screen at a scale factor of 2: 960 x 540
// points, shorter than the window's client area.
#include "tests/qt_tests.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>

int main(int argc, char** argv) {
    // The offscreen platform takes its screens from a file; listing the tests
    // at build time runs this too.
    const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/bypasscalc-screen-XXXXXX"));
    QFile screens(folder.filePath(QStringLiteral("screens.json")));
    if (!folder.isValid() || !screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "FullHD", "x": 0, "y": 0, "width": 1920,
                          "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") <
            0) {
        std::fprintf(stderr, "cannot describe the test screen in a file\n");
        return 1;
    }
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    qputenv("QT_SCALE_FACTOR", "2");
    return bypass::runTestsInQtApplication(argc, argv);
}
