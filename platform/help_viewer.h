// Opening a file in the desktop's viewer for its type (a browser for an HTML
// page), without waiting for the viewer.
#pragma once

#include <QString>

#include <functional>

namespace bypass {

// False when no viewer could be started for the file.
bool openInDesktopViewer(const QString& filePath);

// Tests replace the desktop's opener; returns the previous one. An empty
// function restores the desktop's.
using DesktopOpener = std::function<bool(const QString& filePath)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);

} // namespace bypass
