// The one palette of each of the program's windows. The main window's form is
// white as designed and the graph windows show the canvases' white or gray, so
// every control on them keeps a light palette (the desktop's own where it is
// light, a standard light one where the desktop is dark): text stays dark on
// light paper, never half one and half the other.
#pragma once

#include <QList>
#include <QPalette>

class QAbstractButton;
class QObject;

namespace bypass {

// The desktop's palette when its text is darker than its paper; otherwise a
// standard light palette.
QPalette lightWindowPalette();

// Draws the tick boxes and option circles of these buttons with an outline
// that stands out from white paper (the style's own is too faint for an
// unticked one to be seen). The style lives as long as `owner`.
void outlineIndicators(const QList<QAbstractButton*>& buttons, QObject* owner);

} // namespace bypass
