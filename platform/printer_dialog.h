// The printer dialog: the user picks a printer, or a file to print to, and the
// number of copies. The command that prints talks to it through PrinterChooser,
// so that tests can answer it instead of a person.
#pragma once

#include <QString>

#include <optional>

class QPrinter;
class QWidget;

namespace bypass {

struct PrintChoice {
    int copies = 1;
    // The printer picked; empty when the user chose to print to a file.
    QString printerName;
};

class PrinterChooser {
  public:
    virtual ~PrinterChooser() = default;
    // Sets printer up as the user chooses and returns the choice, or nothing
    // when the user cancels.
    virtual std::optional<PrintChoice> choose(QPrinter& printer, QWidget* parent) = 0;
};

// The system's printer dialog, modal, with printer, file output and copies.
class PrinterDialog final : public PrinterChooser {
  public:
    std::optional<PrintChoice> choose(QPrinter& printer, QWidget* parent) override;
};

} // namespace bypass
