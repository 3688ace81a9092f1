#include "help_command.h"

#include "help_viewer.h"
#include "message_box.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace bypass {

QString helpFilePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kelvohelp.html"));
}

void openHelp(QWidget* parent, const QString& helpFile) {
    // A viewer started on a missing file fails in its own window, long after
    // this returns; checking first lets the message name the path.
    if (QFileInfo(helpFile).isFile() && openInDesktopViewer(helpFile)) {
        return;
    }
    showMessageBox(parent, QStringLiteral("Cannot open the help file \"%1\".")
                               .arg(QDir::toNativeSeparators(helpFile)));
}

} // namespace bypass
