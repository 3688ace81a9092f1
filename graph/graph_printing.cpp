#include "graph/graph_printing.h"

#include "graph/graph_data_window.h"
#include "platform/message_box.h"

namespace bypass {

GraphPrinting::GraphPrinting(const GraphCanvases& canvases, const GraphDataWindow& dataWindow)
    : canvases_(canvases), dataWindow_(dataWindow) {}

void GraphPrinting::printGraph(QWidget* dialogParent) {
    if (!printer_) {
        // Asking the print system for its printers can take a moment, so it
        // waits until the first Print Graph.
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The job's title, and the name the dialog offers for a PDF file.
        printer_->setDocName(QString::fromUtf8(applicationTitle));
    }
    const std::optional<PrintChoice> choice = chooser_->choose(*printer_, dialogParent);
    if (!choice) {
        return;
    }
    // The dialog's choice of printer becomes the default as soon as it is
    // confirmed, so even a copy count of 0 changes it.
    const bool toPrinter = !choice->printerName.isEmpty();
    if (toPrinter && !defaultPrinter_->makeDefault(choice->printerName)) {
        return;
    }
    // Every copy is a job of its own, filled afresh; the print system must not
    // multiply the sheets as well.
    printer_->setCopyCount(1);
    for (int copy = 1; copy <= choice->copies; ++copy) {
        page_.fill(canvases_, dataWindow_.comments());
        if (!sheetPrinter_(*printer_, page_)) {
            return;
        }
    }
    if (toPrinter) {
        showMessageBox(dialogParent, QString::fromUtf8(defaultPrinterCaution));
    }
}

} // namespace bypass
