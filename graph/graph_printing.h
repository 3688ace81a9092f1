// The Print Graph command of the graph window: the printer dialog, then one
// print page per copy, each filled afresh from the canvases and the comments,
// then the caution that the chosen printer is now the default.
#pragma once

#include "graph/graph_canvases.h"
#include "graph/print_page.h"
#include "platform/default_printer.h"
#include "platform/printer_dialog.h"

#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace bypass {

class GraphDataWindow;

inline constexpr const char* defaultPrinterCaution =
    "Caution: Whatever printer you selected is now the system default printer!";

// Prints one filled page as one sheet; false when it could not be printed.
using SheetPrinter = std::function<bool(QPrinter& printer, const PrintPage& page)>;

class GraphPrinting {
  public:
    GraphPrinting(const GraphCanvases& canvases, const GraphDataWindow& dataWindow);

    // Print Graph. Cancelling the dialog, or any failure, ends it silently;
    // sheets already printed stay printed. Printing to a file changes no
    // default printer and so shows no caution.
    void printGraph(QWidget* dialogParent);

    // The print page, kept with the last copy printed until the next Print Graph.
    PrintPage& page() { return page_; }

    // The real dialog, print system and printer unless replaced; tests answer
    // the dialog and watch each sheet.
    void setPrinterChooser(PrinterChooser& chooser) { chooser_ = &chooser; }
    void setDefaultPrinter(DefaultPrinter& defaultPrinter) { defaultPrinter_ = &defaultPrinter; }
    void setSheetPrinter(SheetPrinter sheetPrinter) { sheetPrinter_ = std::move(sheetPrinter); }

  private:
    const GraphCanvases& canvases_;
    const GraphDataWindow& dataWindow_;
    PrintPage page_;
    // Kept from one Print Graph to the next, so the dialog offers the last choice.
    std::unique_ptr<QPrinter> printer_;
    PrinterDialog printerDialog_;
    CupsDefaultPrinter cupsDefaultPrinter_;
    PrinterChooser* chooser_ = &printerDialog_;
    DefaultPrinter* defaultPrinter_ = &cupsDefaultPrinter_;
    SheetPrinter sheetPrinter_ = printSheet;
};

} // namespace bypass
