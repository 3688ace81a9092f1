// Which drawn curve a command works on, asked only when there is a choice:
// the curves as the legend names them, the last one drawn proposed.
#pragma once

#include "graph/drawn_curve.h"

#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

class QWidget;

namespace bypass {

// The choices as the question lists them, in drawing order: "1. Black
// (run1.txt)", "2. Red (run2.txt)", ...
QStringList curveChoices(const std::vector<DrawnCurve>& curves);

// The index of the curve chosen: the only one without asking, else the one
// the user picks in a modal question titled title (the last one at first);
// nothing when there is no curve or the user cancels.
std::optional<std::size_t> askWhichCurve(QWidget* parent, const QString& title,
                                         const std::vector<DrawnCurve>& curves);

} // namespace bypass
