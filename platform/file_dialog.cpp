#include "file_dialog.h"

#include <QFileDialog>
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
    dialog.setFileMode(QFileDialog::AnyFile);
    // The entry reads "All Files (*.*)" but matches with "*": on this platform
    // "*.*" would leave out every name without a dot. The dialog takes the
    // pattern from the last parentheses and shows only the name before them.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(allFilesFilter() + QStringLiteral(" (*)"));
    if (request.kind == FileDialogKind::Save) {
        // The run overwrites the report file anyway.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (!request.proposedPath.isEmpty()) {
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
    const FileDialogRequest request{kind, fileName_};
    std::optional<QString> chosen =
        currentHandler() ? currentHandler()(parent, request) : showRealDialog(parent, request);
    if (chosen) {
        fileName_ = *chosen;
    }
    return chosen;
}

FileDialogHandler setFileDialogHandler(FileDialogHandler handler) {
    FileDialogHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

} // namespace bypass
