// Where a window of a fixed layout goes on a screen that may be too small for
// it (a small screen, or a large scale factor).
#pragma once

#include <QMargins>
#include <QRect>

namespace bypass {

// The client area, in screen coordinates, of a window designed with its
// client area at client and a frame of the given margins around it, on a
// screen whose free area is available:
// - as designed wherever the whole window fits there;
// - moved, no further than needed, to bring a window that lies partly off
//   the free area back onto it;
// - smaller only where the free area is smaller than the window, its layout
//   then scrolling: a window cut short grows by scrollBar (a scroll bar's
//   width) across, and one cut narrow grows by as much down, as far as the
//   free area allows.
QRect clientAreaOnScreen(QRect client, QMargins frame, QRect available, int scrollBar);

} // namespace bypass
