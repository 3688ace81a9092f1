// Window and control places are designed in twips (1440 to the inch); on the
// screen they become pixels at the screen's logical resolution.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace bypass {

int screenPixels(int twips);
QRect screenRect(int leftTwips, int topTwips, int widthTwips, int heightTwips);

// A control of a window whose client area may grow from its design's
// (designedClient): it keeps its size, centred across as designed and as far
// from the bottom edge, placed now for the window's size.
void placeAlongBottom(QWidget& control, QRect designed, QSize designedClient);
// Every control of the window placed so, again, for the window's size now.
void placeAlongBottomAgain(QWidget& window);

} // namespace bypass
