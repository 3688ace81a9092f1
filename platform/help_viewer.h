// Opening a file in the desktop's viewer for its type (a browser for an HTML
// page), without waiting for the viewer.
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace bypass {

// Why the file could not be opened, worded to follow "cannot open FILE: ".
using ViewerFailed = std::function<void(const QString& reason)>;

// Starts the desktop's opener (xdg-open) on the file and returns at once. The
// opener is not waited for: when it cannot be started, ends with a failure,
// or writes the file to its standard output (a text browser standing in for
// a viewer, so nothing was shown), failed is called afterwards from the event
// loop with the reason, unless context has been destroyed by then. Nothing is
// called on success.
void openInDesktopViewer(const QString& filePath, QObject* context, ViewerFailed failed);

// Tests replace the desktop's opener; returns the previous one. An empty
// function restores the desktop's.
using DesktopOpener = std::function<void(const QString& filePath, ViewerFailed failed)>;
DesktopOpener setDesktopOpener(DesktopOpener opener);

} // namespace bypass
