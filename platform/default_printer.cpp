#include "platform/default_printer.h"

#include <QByteArray>

#include <cups/cups.h>

#include <cstring>

namespace bypass {

namespace {

bool isDestination(const cups_dest_t& dest, const QByteArray& name, const QByteArray& instance) {
    if (name != dest.name) {
        return false;
    }
    if (instance.isEmpty()) {
        return dest.instance == nullptr;
    }
    return dest.instance != nullptr && instance == dest.instance;
}

} // namespace

bool CupsDefaultPrinter::makeDefault(const QString& printerName) {
    // Qt names a saved set of options for a queue "queue/instance", as CUPS does.
    const QByteArray fullName = printerName.toUtf8();
    const qsizetype slash = fullName.indexOf('/');
    const QByteArray name = slash < 0 ? fullName : fullName.left(slash);
    const QByteArray instance = slash < 0 ? QByteArray() : fullName.mid(slash + 1);
    if (name.isEmpty()) {
        return false;
    }

    // The user's destinations are written back as a whole, with only the
    // default mark moved, as "lpoptions -d" does; their options stay.
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        const bool chosen = isDestination(dests[i], name, instance);
        dests[i].is_default = chosen ? 1 : 0;
        found = found || chosen;
    }
    const bool written = found && cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
    cupsFreeDests(count, dests);
    return written;
}

} // namespace bypass
