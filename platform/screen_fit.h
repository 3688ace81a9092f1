// Where a window goes on a screen that may be too small for it (a small
// screen, or a large scale factor): every window's whole frame is kept on the
// screen's free area.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace bypass {

// The client area, in screen coordinates, of a window designed with its
// client area at client and a frame of the given margins around it, on a
// screen whose free area is available:
// - as designed wherever the whole window fits there;
// - moved, no further than needed, to bring a window that lies partly off
//   the free area back onto it;
// - smaller only where the free area is smaller than the window, and never
//   smaller than minimumClient (none: as small as the free area needs); a
//   window still too large keeps its top-left corner on the free area;
// - for a window whose layout then scrolls, a window cut short grows by
//   scrollBar (a scroll bar's width) across, and one cut narrow grows by as
//   much down, as far as the free area allows.
QRect clientAreaOnScreen(QRect client, QMargins frame, QRect available, int scrollBar,
                         QSize minimumClient = QSize());

// The frame a top-level window has, or is expected to have before the window
// manager has put one around it: a title bar and thin borders.
QMargins windowFrameMargins(const QWidget& window);

// Moves the window (and makes it smaller, down to its minimum size, where the
// free area is smaller than it) so that its whole frame lies on the free area
// of the screen it is on.
void keepOnScreen(QWidget& window);

// Does keepOnScreen every time the window is shown, for as long as it lives.
void keepOnScreenWhenShown(QWidget& window);

} // namespace bypass
