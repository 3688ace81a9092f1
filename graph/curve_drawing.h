// Drawing a long run of curve points quickly. A fine sweep puts thousands of
// points on one pixel column; drawing each point's segment would cost one
// painter call per point. Here the points are first condensed, a pixel column
// at a time, into the column's vertical extent and the segments that join it
// to its neighbours, which any thread can do; drawing them then costs a few
// lines per column. The picture is the same, pixel for pixel, as extendCurve
// point after point.
#pragma once

#include "engine/sweep/sweep.h"
#include "graph/canvas.h"
#include "graph/graph_drawing.h"

#include <vector>

namespace bypass {

// Curve points condensed per device-pixel column, in pieces (a CurveReduction
// of the sweep). Condensing only reads the frame it was made with, so it may
// run on any thread; drawing goes to the canvas on the canvas's own thread.
// The frequencies must never fall from one point to the next, as along a
// sweep; the magnitudes may be anything, infinities and NaN included.
class CurveColumns : public CurveReduction {
  public:
    explicit CurveColumns(const GraphFrame& frame) : frame_(frame) {}

    void clear() override;
    void add(const double* frequencies, const double* impedances, int count) override;
    void cut() override;

    int pieceCount() const { return static_cast<int>(pieces_.size()); }
    // Draws the segments from the pen through every point of the piece in
    // turn, in `colour`, and leaves the pen at its last point: the pixels of
    // extendCurve for each point.
    void draw(int piece, Canvas& graph, QColor colour) const;

  private:
    // How a column's first point is joined to the point before it.
    enum class Join : unsigned char {
        Pen,      // to the canvas's pen, where the piece begins
        Previous, // to the last point of the column before, in this piece
        None,     // not at all: the point before is not a number
    };
    // Consecutive points in one pixel column.
    struct Column {
        int column = 0;
        int entryRow = 0; // row of its first point
        int exitRow = 0;  // row of its last point
        int topRow = 0;
        int bottomRow = 0;
        int points = 0;
        Join join = Join::Pen;
    };
    struct Piece {
        size_t columnsEnd = 0;
        bool hasPoints = false;
        float lastX = 0; // where the pen is left, in twips
        float lastY = 0;
    };

    void addStretch(int column, int entryRow, int exitRow, int topRow, int bottomRow, int points);
    void closeColumnAtGap();

    GraphFrame frame_;
    std::vector<Column> columns_;
    std::vector<Piece> pieces_;
    Piece current_;           // the piece being added to
    size_t currentBegin_ = 0; // its first column
    bool columnOpen_ = false; // the last column may take further points
    bool afterGap_ = false;   // the last point was not a number
};

// Draws the segments from the pen through every point in turn, in the curve
// colour, and leaves the pen at the last point, as `count` extendCurve calls.
void extendCurvePoints(const GraphFrame& frame, Canvas& graph, const double* frequencies,
                       const double* impedances, int count);

} // namespace bypass
