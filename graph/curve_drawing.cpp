#include "graph/curve_drawing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bypass {

namespace {

// Where extendCurve puts a point: mapped in double precision, handed over as
// single precision, then the device pixel that holds it.
float xOf(const GraphFrame& frame, double frequency) {
    return static_cast<float>(mapFrequency(frame, frequency));
}

float yOf(const GraphFrame& frame, double impedance) {
    return static_cast<float>(mapImpedance(frame, impedance));
}

int columnOf(const GraphFrame& frame, double frequency) {
    return Canvas::pixelX(xOf(frame, frequency));
}

int rowOf(const GraphFrame& frame, double impedance) {
    return Canvas::pixelY(yOf(frame, impedance));
}

// A point whose place is not a number (a logarithm of a negative value or of
// NaN): the canvas draws no segment to it or from it.
bool isGap(double frequency, double impedance) {
    return !(frequency >= 0) || !(impedance >= 0);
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

void CurveColumns::clear() {
    columns_.clear();
    pieces_.clear();
    current_ = Piece{};
    currentBegin_ = 0;
    columnOpen_ = false;
    afterGap_ = false;
}

void CurveColumns::add(const double* frequencies, const double* impedances, int count) {
    int i = 0;
    while (i < count) {
        if (isGap(frequencies[i], impedances[i])) {
            closeColumnAtGap();
            afterGap_ = true;
            current_.hasPoints = true;
            current_.lastX = xOf(frame_, frequencies[i]);
            current_.lastY = yOf(frame_, impedances[i]);
            ++i;
            continue;
        }
        // The stretch of points from i on in this column, up to a gap. A
        // higher impedance lies higher up, on a smaller row.
        const int column = columnOf(frame_, frequencies[i]);
        const int end = endOfColumn(frame_, frequencies, i, count, column);
        double lowest = impedances[i];
        double highest = impedances[i];
        int k = i + 1;
        for (; k < end && !isGap(frequencies[k], impedances[k]); ++k) {
            lowest = std::min(lowest, impedances[k]);
            highest = std::max(highest, impedances[k]);
        }
        addStretch(column, rowOf(frame_, impedances[i]), rowOf(frame_, impedances[k - 1]),
                   rowOf(frame_, highest), rowOf(frame_, lowest), k - i);
        current_.hasPoints = true;
        current_.lastX = xOf(frame_, frequencies[k - 1]);
        current_.lastY = yOf(frame_, impedances[k - 1]);
        i = k;
    }
}

void CurveColumns::addStretch(int column, int entryRow, int exitRow, int topRow, int bottomRow,
                              int points) {
    if (columnOpen_ && columns_.back().column == column) {
        // Segments between points of one column are vertical, and they chain,
        // so together they cover the column from its top row to its bottom row.
        Column& open = columns_.back();
        open.exitRow = exitRow;
        open.topRow = std::min(open.topRow, topRow);
        open.bottomRow = std::max(open.bottomRow, bottomRow);
        open.points += points;
        return;
    }
    const Join join = afterGap_                          ? Join::None
                      : columns_.size() == currentBegin_ ? Join::Pen
                                                         : Join::Previous;
    columns_.push_back({column, entryRow, exitRow, topRow, bottomRow, points, join});
    columnOpen_ = true;
    afterGap_ = false;
}

// A gap follows the last column, so nothing joins on to it. When it is not
// joined to anything before either, it draws only its own extent: nothing at
// all for a single point, and for more it can share a line with the column
// before it in the same pixel column where the two extents meet. So points
// that alternate with gaps take no more room than the picture they make.
void CurveColumns::closeColumnAtGap() {
    if (!columnOpen_) {
        return;
    }
    columnOpen_ = false;
    const Column last = columns_.back();
    if (last.join != Join::None) {
        return;
    }
    if (last.points == 1) {
        columns_.pop_back();
        return;
    }
    if (columns_.size() < currentBegin_ + 2) {
        return;
    }
    Column& before = columns_[columns_.size() - 2];
    // A column joined to the pen may turn out not to be joined at all.
    const bool beforeDrawsItsExtent = before.join == Join::Previous || before.points >= 2;
    if (before.column == last.column && beforeDrawsItsExtent &&
        last.topRow <= before.bottomRow + 1 && before.topRow <= last.bottomRow + 1) {
        before.exitRow = last.exitRow;
        before.topRow = std::min(before.topRow, last.topRow);
        before.bottomRow = std::max(before.bottomRow, last.bottomRow);
        before.points += last.points;
        columns_.pop_back();
    }
}

void CurveColumns::cut() {
    current_.columnsEnd = columns_.size();
    pieces_.push_back(current_);
    current_ = Piece{};
    currentBegin_ = columns_.size();
    columnOpen_ = false;
    afterGap_ = false; // the next piece begins at the pen, whatever it holds then
}

void CurveColumns::draw(int piece, Canvas& graph, QColor colour) const {
    const Piece& drawn = pieces_.at(static_cast<size_t>(piece));
    const size_t begin = piece == 0 ? 0 : pieces_[static_cast<size_t>(piece) - 1].columnsEnd;
    const bool penDrawable = !std::isnan(graph.penX()) && !std::isnan(graph.penY());
    QPoint previousExit(Canvas::pixelX(graph.penX()), Canvas::pixelY(graph.penY()));
    for (size_t i = begin; i < drawn.columnsEnd; ++i) {
        const Column& column = columns_[i];
        int topRow = column.topRow;
        int bottomRow = column.bottomRow;
        const bool joined =
            column.join == Join::Previous || (column.join == Join::Pen && penDrawable);
        if (joined) {
            if (previousExit.x() == column.column) {
                topRow = std::min(topRow, previousExit.y());
                bottomRow = std::max(bottomRow, previousExit.y());
            } else {
                graph.pixelLine(previousExit, QPoint(column.column, column.entryRow), colour);
            }
        }
        if (joined || column.points >= 2) {
            graph.pixelLine(QPoint(column.column, topRow), QPoint(column.column, bottomRow),
                            colour);
        }
        previousExit = QPoint(column.column, column.exitRow);
    }
    if (drawn.hasPoints) {
        graph.moveTo(drawn.lastX, drawn.lastY);
    }
}

void extendCurvePoints(const GraphFrame& frame, Canvas& graph, const double* frequencies,
                       const double* impedances, int count) {
    if (count <= 0) {
        return;
    }
    // The columns need frequencies that never fall; anything else takes the
    // plain way, one segment per point.
    double previous = -std::numeric_limits<double>::infinity();
    for (int i = 0; i < count; ++i) {
        if (!(frequencies[i] >= previous)) {
            for (int j = 0; j < count; ++j) {
                extendCurve(frame, graph, frequencies[j], impedances[j]);
            }
            return;
        }
        previous = frequencies[i];
    }
    CurveColumns columns(frame);
    columns.add(frequencies, impedances, count);
    columns.cut();
    columns.draw(0, graph, frame.curveColour);
}

} // namespace bypass
