// The main window's "Add Part from Maker's Data..." command: the list file
// checked, the maker's file asked for, for a model library of several parts
// the part, and the outcome shown in a message box (list_part does the work).
#pragma once

#include <QString>

class QWidget;

namespace bypass {

class RunProgress;

// listPath: the Input Filename field. lastPartPath: proposed by the file
// dialog, and set to the file chosen. A model's fit goes on under the
// window's progress bar, Escape stopping it, and not while a run goes on.
void addPartFromMakersData(QWidget* parent, const QString& listPath, QString& lastPartPath,
                           RunProgress& progress);

} // namespace bypass
