/*
 * Sounds the application's beep, or calls the handler instead while one is set; the handler is a
 * single static shared by the whole program.
 */
#include "platform/beep.h"

#include <QApplication>

namespace bypass {

namespace {

BeepHandler& currentHandler() {
    static BeepHandler handler;
    return handler;
}

} // namespace

void soundBeep() {
    if (currentHandler()) {
        currentHandler()();
        return;
    }
    QApplication::beep();
}

BeepHandler setBeepHandler(BeepHandler handler) {
    BeepHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

} // namespace bypass
