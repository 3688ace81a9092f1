/*
 * Keeps a tick action on the plot and the traces that go with it, worked out only while the action
 * is both ticked and enabled. New curves and toggles both pass through update(), which fills or
 * empties the traces, and only then is changed() emitted, so a repaint finds them ready.
 */
#include "graph/contributor_item.h"

#include <QAction>
#include <QWidget>

#include <algorithm>

namespace bypass {

namespace {

// Lives as long as the program, so the pointer the constructor stores through showDrawnCurves
// stays valid.
const std::vector<DrawnCurve> noCurves;

} // namespace

ContributorItem::ContributorItem(QWidget& plot)
    : QObject(&plot), action_(new QAction(QStringLiteral("Net &Contributors"), &plot)) {
    action_->setObjectName(QStringLiteral("NetContributors"));
    action_->setCheckable(true);
    action_->setChecked(false);
    plot.addAction(action_);
    connect(action_, &QAction::toggled, this, [this] {
        update();
        emit changed();
    });
    showDrawnCurves(noCurves);
}

// Disabling the action leaves its tick in place, so both are tested; the traces return by
// themselves once a curve with a net is drawn.
bool ContributorItem::shown() const {
    return action_->isChecked() && action_->isEnabled();
}

void ContributorItem::showDrawnCurves(const std::vector<DrawnCurve>& curves) {
    // Only the address is kept: the vector must outlive its use here, and a change to its contents
    // needs another call, since nothing else marks ticked traces as out of date.
    curves_ = &curves;
    tracesCurrent_ = false;
    const bool anyNet = std::any_of(curves.begin(), curves.end(),
                                    [](const DrawnCurve& curve) { return curve.net.has_value(); });
    action_->setEnabled(anyNet);
    action_->setToolTip(anyNet ? QStringLiteral("Shows the VRM, the plane and the capacitor bank "
                                                "of each curve's net alone, as dashed curves")
                               : QStringLiteral("No curve on the graph had a net file: there are "
                                                "no contributors to show"));
    update();
    emit changed();
}

void ContributorItem::update() {
    if (!shown()) {
        traces_.clear();
        tracesCurrent_ = false;
        return;
    }
    if (!tracesCurrent_ && curves_ != nullptr) {
        traces_ = contributorTraces(*curves_);
        tracesCurrent_ = true;
    }
}

void ContributorItem::paint(QPainter& painter, const GraphFrame& frame, const GraphFrame& mapping,
                            const QFont& canvasFont, double pixelsPerTwip,
                            double devicePixelRatio) const {
    if (shown()) {
        paintContributorCurves(painter, frame, mapping, canvasFont, traces_, pixelsPerTwip,
                               devicePixelRatio);
    }
}

} // namespace bypass
