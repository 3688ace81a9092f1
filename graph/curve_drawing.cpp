#include "curve_drawing.h"

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// Where extendCurve puts a point: mapped in double precision, handed over as
// single precision, then the device pixel that holds it.
int columnOf(const GraphFrame& frame, double frequency) {
    return Canvas::pixelX(static_cast<float>(mapFrequency(frame, frequency)));
}

int rowOf(const GraphFrame& frame, double impedance) {
    return Canvas::pixelY(static_cast<float>(mapImpedance(frame, impedance)));
}

bool allFiniteAndPositive(const double* values, int count) {
    for (int i = 0; i < count; ++i) {
        if (!(values[i] > 0) || !std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

// The first index after `from` whose point lies right of `column`, or `count`.
// Frequencies never fall along a sweep, so neither do their columns: search by
// doubling the stride, then by halving.
int endOfColumn(const GraphFrame& frame, const double* frequencies, int from, int count,
                int column) {
    int low = from + 1; // every index below `low` is in the column
    int high = from + 1;
    int stride = 1;
    while (high < count && columnOf(frame, frequencies[high]) == column) {
        low = high + 1;
        high += stride;
        stride *= 2;
    }
    high = std::min(high, count);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (columnOf(frame, frequencies[middle]) == column) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

} // namespace

void extendCurvePoints(const GraphFrame& frame, Canvas& graph, const double* frequencies,
                       const double* impedances, int count) {
    if (count <= 0) {
        return;
    }
    // Points off to infinity, or with no place on the graph at all, take the
    // plain way, which handles them as extendCurve always does.
    if (!allFiniteAndPositive(frequencies, count) || !allFiniteAndPositive(impedances, count) ||
        !std::isfinite(graph.penX()) || !std::isfinite(graph.penY())) {
        for (int i = 0; i < count; ++i) {
            extendCurve(frame, graph, frequencies[i], impedances[i]);
        }
        return;
    }
    const QColor colour = frame.curveColour;
    // Segments between points of one column are vertical, and they chain, so
    // together they cover the column from its top row to its bottom row. The
    // pen's pixel opens the first column.
    QPoint last(Canvas::pixelX(graph.penX()), Canvas::pixelY(graph.penY()));
    int column = last.x();
    int topRow = last.y();
    int bottomRow = last.y();
    for (int i = 0; i < count;) {
        const int pointColumn = columnOf(frame, frequencies[i]);
        const int end = endOfColumn(frame, frequencies, i, count, pointColumn);
        if (pointColumn != column) {
            graph.pixelLine(QPoint(column, topRow), QPoint(column, bottomRow), colour);
            const QPoint first(pointColumn, rowOf(frame, impedances[i]));
            graph.pixelLine(last, first, colour); // the segment into the new column
            column = pointColumn;
            topRow = bottomRow = first.y();
        }
        // A higher impedance lies higher up, on a smaller row.
        const auto [lowest, highest] = std::minmax_element(impedances + i, impedances + end);
        topRow = std::min(topRow, rowOf(frame, *highest));
        bottomRow = std::max(bottomRow, rowOf(frame, *lowest));
        last = QPoint(column, rowOf(frame, impedances[end - 1]));
        i = end;
    }
    graph.pixelLine(QPoint(column, topRow), QPoint(column, bottomRow), colour);
    graph.moveTo(static_cast<float>(mapFrequency(frame, frequencies[count - 1])),
                 static_cast<float>(mapImpedance(frame, impedances[count - 1])));
}

} // namespace bypass
