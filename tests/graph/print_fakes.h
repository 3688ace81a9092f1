// Stand-ins for the person at the printer dialog and for the print system's
// default printer, and a sheet printer that keeps every sheet as a PDF file of
// its own, for the Print Graph tests.
#pragma once

#include "graph/graph_printing.h"
#include "graph/print_page.h"
#include "platform/default_printer.h"
#include "platform/printer_dialog.h"

#include <QPageLayout>
#include <QPointF>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace bypass::print_test {

// Answers the dialog as told: like the real dialog it leaves the copies chosen
// on the printer, and setUp may set the printer up further.
class AnsweringChooser final : public PrinterChooser {
  public:
    std::optional<PrintChoice> answer;
    std::function<void(QPrinter&)> setUp;
    int timesAsked = 0;

    std::optional<PrintChoice> choose(QPrinter& printer, QWidget*) override {
        ++timesAsked;
        if (answer && answer->copies > 0) {
            printer.setCopyCount(answer->copies);
        }
        if (setUp) {
            setUp(printer);
        }
        return answer;
    }
};

class RecordingDefaultPrinter final : public DefaultPrinter {
  public:
    bool accepts = true;
    QStringList madeDefault;

    bool makeDefault(const QString& printerName) override {
        madeDefault << printerName;
        return accepts;
    }
};

struct Sheet {
    QString pdfPath;
    QString comments;
    int copyCount;      // the printer's own copy count while the sheet printed
    QPointF pageOrigin; // top-left corner of the printable area, inches from the paper's
};

// Prints each sheet for real, as a PDF file of its own in folder, and notes it.
// A file output would otherwise be overwritten by the next copy.
inline SheetPrinter pdfPerSheet(const QString& folder, std::vector<Sheet>& sheets) {
    return [folder, &sheets](QPrinter& printer, const PrintPage& page) {
        const QString path =
            folder + QStringLiteral("/sheet-%1.pdf").arg(static_cast<int>(sheets.size()) + 1);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        sheets.push_back({path, page.comments(), printer.copyCount(),
                          printer.pageLayout().paintRect(QPageLayout::Inch).topLeft()});
        return printSheet(printer, page);
    };
}

} // namespace bypass::print_test
