// The graph window's "Net Contributors" tick item (the plot's context menu,
// off at start): while ticked, the VRM, the plane and the bank of every
// drawn curve's net are shown alone as thin dashed curves in the curve's
// colour, on the screen only.
#pragma once

#include "graph/contributor_curves.h"
#include "graph/drawn_curve.h"
#include "graph/graph_drawing.h"

#include <QObject>

#include <vector>

class QAction;
class QFont;
class QPainter;
class QWidget;

namespace bypass {

class ContributorItem : public QObject {
    Q_OBJECT
  public:
    // The item is added to plot's actions, after those it holds already.
    explicit ContributorItem(QWidget& plot);

    QAction* action() const { return action_; }
    bool shown() const;

    // The curves drawn this session; the item can be ticked when any of
    // them had a net. Their traces are worked out while the item is ticked.
    void showDrawnCurves(const std::vector<DrawnCurve>& curves);
    const std::vector<ContributorTrace>& traces() const { return traces_; }

    // Paints the traces when the item is ticked, nothing otherwise (as
    // paintContributorCurves).
    void paint(QPainter& painter, const GraphFrame& frame, const GraphFrame& mapping,
               const QFont& canvasFont, double pixelsPerTwip, double devicePixelRatio) const;

  signals:
    // What is painted has changed: the view must be repainted.
    void changed();

  private:
    void update();

    QAction* action_;
    const std::vector<DrawnCurve>* curves_ = nullptr;
    std::vector<ContributorTrace> traces_;
    bool tracesCurrent_ = false;
};

} // namespace bypass
