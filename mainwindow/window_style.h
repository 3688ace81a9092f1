// The colours of the main window and the about box as designed: the system
// colours, or explicit ones. Their fonts come from designFont (fonts.h).
#pragma once

#include "graph/fonts.h"

#include <QColor>

class QWidget;

namespace bypass {

// The system window colour as background and window-text colour as text, as
// labels, frames and option buttons have them, from the window's palette.
void useSystemWindowColours(QWidget* widget);
// An explicit background (and text colour) of its own.
void useColours(QWidget* widget, QColor background, QColor text);

} // namespace bypass
