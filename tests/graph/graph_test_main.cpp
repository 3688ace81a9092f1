#include "tests/qt_tests.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdio>

namespace {

// The printing tests must never reach the desktop's print system or touch the
// user's printer settings. libcups reads where its server and the user's
// settings are once per thread, on first use, so this runs before anything
// else: the server is a socket in a private folder, on which only the CUPS
// tests start a scheduler of their own; the user's settings (the default
// printer among them) live in a private home folder; and jobs come from a user
// name no account has, which the virtual PDF printer files as anonymous.
bool isolatePrintSystem(const QTemporaryDir& folder) {
    if (!folder.isValid() || !QDir(folder.path()).mkdir(QStringLiteral("home"))) {
        return false;
    }
    // The scheduler's filters run as another user and must reach its files there.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                             QFile::ExeOther);
    qputenv("CUPS_SERVER", QFile::encodeName(folder.filePath(QStringLiteral("cups.sock"))));
    qputenv("HOME", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    qputenv("CUPS_USER", "bypasscalc-test");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const QTemporaryDir printSystem(QDir::tempPath() + QStringLiteral("/bypasscalc-print-XXXXXX"));
    if (!isolatePrintSystem(printSystem)) {
        std::fprintf(stderr, "cannot make a private folder for the print system\n");
        return 1;
    }
    return bypass::runTestsInQtApplication(argc, argv);
}
