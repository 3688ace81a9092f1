// The program's logo: a 175 x 66 pixel picture of a bypass capacitor beside
// the impedance dip it makes. The main window shows it at its top-left corner,
// and the printed page can carry it too.
#pragma once

#include <QImage>

namespace bypass {

inline constexpr int logoWidth = 175;
inline constexpr int logoHeight = 66;

// Drawn once on first use; every call returns the same picture.
QImage logoPicture();

} // namespace bypass
