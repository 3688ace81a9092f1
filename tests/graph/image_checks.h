// Pixel queries on canvas images, shared by the graph tests.
#pragma once

#include "graph/canvas.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace bypass::graph_test {

// Colours as "#rrggbb", so that a failing comparison reads well.
inline std::string name(QColor colour) {
    return colour.name().toStdString();
}

inline std::string colourAtPixel(const QImage& image, int x, int y) {
    return name(image.pixelColor(x, y));
}

inline std::string colourAt(const Canvas& canvas, double xTwips, double yTwips) {
    return colourAtPixel(canvas.image(), Canvas::pixelX(xTwips), Canvas::pixelY(yTwips));
}

// Smallest rectangle holding every pixel that is not the background colour.
inline QRect inkBox(const QImage& image, QColor background) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != background) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

inline int countPixels(const QImage& image, QColor colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

inline bool sameInside(const QImage& a, const QImage& b, QRect region) {
    return a.copy(region) == b.copy(region);
}

// Columns of one pixel row that hold the colour, left to right.
inline std::vector<int> columnsInRow(const QImage& image, int row, int fromColumn, QColor colour) {
    std::vector<int> columns;
    for (int x = fromColumn; x < image.width(); ++x) {
        if (image.pixelColor(x, row) == colour) {
            columns.push_back(x);
        }
    }
    return columns;
}

// Rows of one pixel column between two rows that hold the colour, top to bottom.
inline std::vector<int> rowsInColumn(const QImage& image, int column, int fromRow, int toRow,
                                     QColor colour) {
    std::vector<int> rows;
    for (int y = fromRow; y <= toRow; ++y) {
        if (image.pixelColor(column, y) == colour) {
            rows.push_back(y);
        }
    }
    return rows;
}

} // namespace bypass::graph_test
