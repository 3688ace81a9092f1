/*
 * Sorts events for a job running in the window's thread: one test picks out Escape presses, the
 * other the input to hold back. An Escape press passes both, so the stop test must not depend on
 * the second one failing. Other events, painting and timers among them, are let through.
 */
#include "platform/long_job_input.h"

#include <QEvent>
#include <QKeyEvent>

namespace bypass {

bool asksLongJobToStop(const QEvent& event) {
    return event.type() == QEvent::KeyPress &&
           static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
}

bool holdsInputDuringLongJob(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace bypass
