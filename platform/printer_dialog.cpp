/*
 * Runs Qt's print dialog on the caller's QPrinter and hands back the copy count and printer name,
 * or nothing on cancel.
 */
#include "platform/printer_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace bypass {

std::optional<PrintChoice> PrinterDialog::choose(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    // A whole page is always printed, so there is no range to choose.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    PrintChoice choice;
    choice.copies = printer.copyCount();
    // Either sign means output to a file; the name then stays empty, which is how the caller tells
    // a file from a printer.
    const bool toFile =
        printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
    if (!toFile) {
        choice.printerName = printer.printerName();
    }
    return choice;
}

} // namespace bypass
