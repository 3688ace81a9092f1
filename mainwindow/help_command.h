// The Help command: the program's own help page, opened in the desktop's
// viewer beside the running program.
#pragma once

#include <QString>

class QWidget;

namespace bypass {

// Where the running program's help page "kelvohelp.html" is: in its data
// folder when installed (../share/bypasscalc from bin/, so any prefix works),
// else beside the program, as in the build folder.
QString helpFilePath();
// The same for a program in programFolder. When the page is in neither place
// this is where an installed program would have it.
QString helpFilePathFor(const QString& programFolder);

// Starts the desktop's viewer on the page and returns at once. When the page
// is missing, a message box says so with the path; when the viewer cannot be
// started, fails or cannot show the page, the page is shown afterwards in
// the program's own help window, with why.
void openHelp(QWidget* parent, const QString& helpFile);

// The page in the help window of parent (made on first use), saying why the
// desktop's viewer did not show it; a message box with the path and why when
// the page cannot be read.
void showHelpInOwnWindow(QWidget* parent, const QString& helpFile, const QString& reason);

} // namespace bypass
