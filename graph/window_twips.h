// Window and control places are designed in twips (1440 to the inch); on the
// screen they become pixels at the screen's logical resolution.
#pragma once

#include <QRect>

namespace bypass {

int screenPixels(int twips);
QRect screenRect(int leftTwips, int topTwips, int widthTwips, int heightTwips);

} // namespace bypass
