// The print system's default printer: the one every program prints to unless
// told otherwise.
#pragma once

#include <QString>

namespace bypass {

class DefaultPrinter {
  public:
    virtual ~DefaultPrinter() = default;
    // Makes printerName the default printer; false when the print system does
    // not know that printer or refuses the change.
    virtual bool makeDefault(const QString& printerName) = 0;
};

// CUPS: the user's default destination, kept in the user's lpoptions file,
// which "lpstat -d" and every CUPS program read. Setting it needs no
// administrator rights, unlike the server-wide default.
class CupsDefaultPrinter final : public DefaultPrinter {
  public:
    bool makeDefault(const QString& printerName) override;
};

} // namespace bypass
