// The look of the main window and the about box as designed: fonts by face
// name with a sans-serif fallback of the same size, and the system colours.
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace bypass {

enum class Weight { Regular, Bold };

// "MS Sans Serif" at the given size, or Liberation Sans, then DejaVu Sans, at
// the same size where it is not installed.
QFont msSansSerif(double pointSize, Weight weight);
// "Arial", or Liberation Sans (Arial's metrics), then DejaVu Sans.
QFont arial(double pointSize, Weight weight);

// The system window colour as background and window-text colour as text, as
// labels, frames and option buttons have them.
void useSystemWindowColours(QWidget* widget);
// An explicit background (and text colour) of its own.
void useColours(QWidget* widget, QColor background, QColor text);

} // namespace bypass
