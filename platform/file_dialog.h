// The file dialog behind a Browse button of the main window (each has its
// own). It keeps the last path that either of its dialogs returned and
// proposes it the next time either opens, so each Browse opens where its own
// file was last.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace bypass {

enum class FileDialogKind { Open, Save };

// What a dialog is asked to show. Without name filters the file-type list has
// one entry for every file.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    QString proposedPath; // empty the first time; a folder: opens in it
    // File types as "CSV files (*.csv)", the first one chosen at first; a name
    // typed without an extension gets the chosen type's.
    QStringList nameFilters;
    // Whether the save dialog asks before an existing file is chosen.
    bool confirmOverwrite = false;
};

// Modal. The full path chosen, or nothing when the user cancels. The file
// need not exist, in either dialog.
std::optional<QString> askFileName(QWidget* parent, const FileDialogRequest& request);

class FileDialog {
  public:
    // The dialogs of the Browse buttons: every file, and the save dialog
    // never asks before an existing file is chosen.
    std::optional<QString> askOpenFileName(QWidget* parent);
    std::optional<QString> askSaveFileName(QWidget* parent);

    // The last path returned by either dialog.
    const QString& fileName() const { return fileName_; }
    // What the next dialog proposes: a file, or a folder to open in.
    void setFileName(const QString& path) { fileName_ = path; }

  private:
    std::optional<QString> ask(QWidget* parent, FileDialogKind kind);

    QString fileName_;
};

// The file-type list as the dialog shows it: "All Files (*.*)", matching every
// file name, with or without a dot.
QString allFilesFilter();

// The extension a file type gives names typed without one: "csv" for "CSV
// files (*.csv)", the first pattern's; empty where it has none.
QString nameFilterSuffix(const QString& filter);

// Tests replace the dialog; returns the previous way. An empty function
// restores the real dialog.
using FileDialogHandler =
    std::function<std::optional<QString>(QWidget* parent, const FileDialogRequest& request)>;
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

} // namespace bypass
