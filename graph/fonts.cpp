#include "graph/fonts.h"

#include <QStringList>

namespace bypass {

QFont designFont(Typeface face, double pointSize, Weight weight) {
    QFont font;
    switch (face) {
    case Typeface::MsSansSerif:
        // MS Sans Serif is rarely installed outside Windows. Liberation Sans,
        // with Arial's metrics, is the nearest common face; DejaVu Sans and
        // the style hint catch systems without either.
        font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"),
                                     QStringLiteral("Liberation Sans"),
                                     QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case Typeface::Arial:
        font.setFamilies(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("DejaVu Sans")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case Typeface::CourierNew:
        font.setFamilies(QStringList{QStringLiteral("Courier New"),
                                     QStringLiteral("Liberation Mono"),
                                     QStringLiteral("DejaVu Sans Mono")});
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        break;
    }
    font.setPointSizeF(pointSize);
    font.setBold(weight == Weight::Bold);
    return font;
}

} // namespace bypass
