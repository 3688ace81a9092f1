// The Help command: the program's own help page, opened in the desktop's
// viewer beside the running program.
#pragma once

#include <QString>

class QWidget;

namespace bypass {

// "kelvohelp.html" in the folder that holds the running program.
QString helpFilePath();

// Starts the desktop's viewer on the page and returns at once. When the page
// is missing, a message box says so with the path; when the viewer cannot be
// started or fails, a message box says so afterwards, with the path and why.
void openHelp(QWidget* parent, const QString& helpFile);

} // namespace bypass
