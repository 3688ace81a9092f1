// A long job in the window's own thread holds the user's input until it ends:
// Escape asks it to stop, and every other key, click, wheel turn, touch and
// close request is held back so nothing starts halfway through the job.
#pragma once

class QEvent;

namespace bypass {

// Whether the event is the user's request to stop the job (Escape).
bool asksLongJobToStop(const QEvent& event);

// Whether the job takes the event (the event filter returns this): every
// key, click, wheel turn, touch and close request, Escape included.
bool holdsInputDuringLongJob(const QEvent& event);

} // namespace bypass
