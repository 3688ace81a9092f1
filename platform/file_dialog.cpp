/*
 * Asks for a file path through askFileName, which calls the replacement handler if one is set and
 * otherwise builds a Qt dialog. FileDialog adds a memory on top: ask() proposes the stored path
 * and overwrites it only when a path comes back, so a cancelled dialog leaves it as it was.
 */
#include "platform/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace bypass {

namespace {

FileDialogHandler& currentHandler() {
    static FileDialogHandler handler;
    return handler;
}

std::optional<QString> showRealDialog(QWidget* parent, const FileDialogRequest& request) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(request.kind == FileDialogKind::Open ? QFileDialog::AcceptOpen
                                                              : QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, when opening as well as when saving.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (request.nameFilters.isEmpty()) {
        // The entry reads "All Files (*.*)" but matches with "*": on this
        // platform "*.*" would leave out every name without a dot. The dialog
        // takes the pattern from the last parentheses and shows only the name
        // before them.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        dialog.setNameFilter(allFilesFilter() + QStringLiteral(" (*)"));
    } else {
        dialog.setNameFilters(request.nameFilters);
        // filterSelected reports only later choices, so the suffix of the first type is set here
        // by hand.
        dialog.setDefaultSuffix(nameFilterSuffix(request.nameFilters.first()));
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&dialog](const QString& filter) {
                             dialog.setDefaultSuffix(nameFilterSuffix(filter));
                         });
    }
    if (request.kind == FileDialogKind::Save && !request.confirmOverwrite) {
        // The run overwrites the report file anyway.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    // The folder test comes first because selectFile would take a folder as the entry to select,
    // not as the place to open in. An empty path passes neither test and leaves the starting
    // folder to Qt.
    if (QFileInfo(request.proposedPath).isDir()) {
        dialog.setDirectory(request.proposedPath);
    } else if (!request.proposedPath.isEmpty()) {
        dialog.selectFile(request.proposedPath);
    }
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

} // namespace

QString nameFilterSuffix(const QString& filter) {
    // Captures what follows "(*." up to a space or the closing parenthesis: "Images (*.png *.jpg)"
    // gives "png" and "(*.tar.gz)" gives "tar.gz". A wildcard cannot be captured, so "All Files
    // (*.*)" does not match and gives an empty suffix.
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.([^ )*?]+)[ )]"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

std::optional<QString> askFileName(QWidget* parent, const FileDialogRequest& request) {
    return currentHandler() ? currentHandler()(parent, request) : showRealDialog(parent, request);
}

QString allFilesFilter() {
    return QStringLiteral("All Files (*.*)");
}

std::optional<QString> FileDialog::askOpenFileName(QWidget* parent) {
    return ask(parent, FileDialogKind::Open);
}

std::optional<QString> FileDialog::askSaveFileName(QWidget* parent) {
    return ask(parent, FileDialogKind::Save);
}

std::optional<QString> FileDialog::ask(QWidget* parent, FileDialogKind kind) {
    FileDialogRequest request;
    request.kind = kind;
    request.proposedPath = fileName_;
    std::optional<QString> chosen = askFileName(parent, request);
    if (chosen) {
        fileName_ = *chosen;
    }
    return chosen;
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler) {
    FileDialogHandler previous = std::move(currentHandler());
    // A moved-from std::function has an unspecified value, so this assignment is needed even when
    // the new handler is empty.
    currentHandler() = std::move(handler);
    return previous;
}

} // namespace bypass
