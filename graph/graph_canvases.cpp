#include "graph_canvases.h"

#include <QString>
#include <QStringList>

namespace bypass {

QFont canvasFont(bool bold) {
    QFont font;
    // MS Sans Serif is rarely installed outside Windows. Liberation Sans,
    // with Arial's metrics, is the nearest common face; DejaVu Sans and the
    // style hint catch systems without either.
    font.setFamilies(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                                 QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

void GraphCanvases::clearBoth() {
    legend.clear();
    graph.clear();
}

} // namespace bypass
