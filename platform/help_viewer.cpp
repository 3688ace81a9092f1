#include "help_viewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace bypass {

namespace {

DesktopOpener& currentOpener() {
    static DesktopOpener opener;
    return opener;
}

} // namespace

bool openInDesktopViewer(const QString& filePath) {
    if (currentOpener()) {
        return currentOpener()(filePath);
    }
    // The desktop services start the viewer as a separate process with the
    // file's URL as its argument, and return without waiting for it.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(filePath));
}

DesktopOpener setDesktopOpener(DesktopOpener opener) {
    DesktopOpener previous = std::move(currentOpener());
    currentOpener() = std::move(opener);
    return previous;
}

} // namespace bypass
