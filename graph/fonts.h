// The typefaces the design names, by name, with the nearest common faces of
// the same kind where they are not installed: every font of the windows, the
// canvases and the printed page comes from here.
#pragma once

#include <QFont>

namespace bypass {

enum class Typeface {
    MsSansSerif, // else Liberation Sans (Arial's metrics), then DejaVu Sans
    Arial,       // else Liberation Sans, then DejaVu Sans
    CourierNew,  // else Liberation Mono, then DejaVu Sans Mono; fixed pitch
};

enum class Weight { Regular, Bold };

QFont designFont(Typeface face, double pointSize, Weight weight);

} // namespace bypass
