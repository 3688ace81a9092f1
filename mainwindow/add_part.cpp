#include "mainwindow/add_part.h"

#include "mainwindow/list_part.h"
#include "mainwindow/run_progress.h"
#include "mainwindow/subcircuit_dialog.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QCursor>

#include <cstdint>
#include <optional>

namespace bypass {

namespace {

// Both kinds of maker's file, with the names in capitals too: the file
// dialog matches names with case.
QStringList makersDataFilters() {
    const QStringList touchstone = {QStringLiteral("s1p"), QStringLiteral("s2p")};
    const QStringList models = {QStringLiteral("lib"), QStringLiteral("mod"), QStringLiteral("sub"),
                                QStringLiteral("cir"), QStringLiteral("sp")};
    auto patterns = [](const QStringList& extensions) {
        QStringList both;
        for (const QString& extension : extensions) {
            both << QStringLiteral("*.") + extension;
        }
        for (const QString& extension : extensions) {
            both << QStringLiteral("*.") + extension.toUpper();
        }
        return both.join(QLatin1Char(' '));
    };
    return {QStringLiteral("Maker's data (%1)").arg(patterns(touchstone + models)),
            QStringLiteral("Touchstone files (%1)").arg(patterns(touchstone)),
            QStringLiteral("SPICE models (%1)").arg(patterns(models)),
            QStringLiteral("All files (*)")};
}

} // namespace

void addPartFromMakersData(QWidget* parent, const QString& listField, QString& lastPartPath,
                           RunProgress& progress) {
    // The list is named before the part is chosen: a wrong list is said first.
    const std::string listPath = listField.toStdString();
    if (const std::string problem = listFileProblem(listPath); !problem.empty()) {
        showMessageBox(parent, QString::fromStdString(problem));
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.proposedPath = lastPartPath;
    request.nameFilters = makersDataFilters();
    const std::optional<QString> chosen = askFileName(parent, request);
    if (!chosen) {
        return;
    }
    lastPartPath = *chosen;
    if (!progress.begin(QStringLiteral("Esc stops the fit"))) {
        return; // a run goes on (its input is held back; this is for safety)
    }
    const SubcircuitChooser choose = [parent](const std::string& fileName,
                                              const std::vector<std::string>& names) {
        QApplication::restoreOverrideCursor();
        const std::optional<size_t> picked = SubcircuitDialog::ask(parent, fileName, names);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return picked;
    };
    // A model's impedance at its 1401 points takes from a moment to seconds.
    FitWatch watch;
    watch.stop = progress.stopFlag();
    watch.progress = [&progress](size_t done, size_t total) {
        progress.update(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total));
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const AddedPart added = addMakersPart(chosen->toStdString(), listPath, choose, watch);
    QApplication::restoreOverrideCursor();
    progress.end();
    if (added.cancelled) {
        return;
    }
    showMessageBox(parent, QString::fromStdString(addedPartMessage(added, listPath)));
}

} // namespace bypass
