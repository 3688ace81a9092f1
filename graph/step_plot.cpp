/*
 * Draws step responses as droop against time and works out where each part of the picture goes. A
 * paint starts with stepPlotScale, which fits a time range, a voltage range and a frame to the
 * responses, and the paint functions then place their lines and text through that one scale. The
 * layers go down in a fixed order: bands, grid and labels, curves with their marks, then frame,
 * captions and key. The finished vMax decides whether a worst case becomes a dashed line or a line
 * of text, so the functions that ask this must keep the same comparison. Nothing computed is kept
 * between paints.
 */
#include "graph/step_plot.h"

#include <QCheckBox>
#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

// The name is lower-cased and looked up among Qt's colour names; one that Qt does not know gives
// black, so the curve is still drawn.
QColor curveColour(const std::string& name) {
    QColor colour(QString::fromStdString(name).toLower());
    return colour.isValid() ? colour : QColor(Qt::black);
}

// On a log axis a time of 0 or less has no position. stepPlotScale and paintResponse both ask
// here, so the range is fitted to exactly the points that get drawn.
bool drawnAt(const TimePoint& point, bool logTime) {
    return !logTime || point.timeSeconds > 0;
}

// Ticks at 1, 2 or 5 times a power of ten, about `count` of them.
std::vector<double> linearTicks(double low, double high, int count) {
    // Needs high > low, or the logarithm has no finite value. From 0 to 1.05 with a count of 5,
    // raw is 0.21 and power 0.1; the steps 0.1 and 0.2 are too small, so 0.5 is taken and the
    // ticks are 0, 0.5 and 1.
    const double raw = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw) {
            break;
        }
    }
    std::vector<double> ticks;
    // Each tick is a whole multiple of the step, not a running sum, so rounding errors do not
    // build up. The tiny allowance on high keeps a last tick that rounding puts just past the end.
    for (double k = std::ceil(low / step); k * step <= high * (1 + 1e-12); k += 1) {
        // The ceiling of a small negative fraction is negative zero; this turns it into plain 0 so
        // that no minus sign reaches the label.
        ticks.push_back(k * step == 0 ? 0.0 : k * step);
    }
    return ticks;
}

// Needs low > 0. From 3e-9 to 2e-6 the exponents run from -8 to -6, giving 1e-8, 1e-7 and 1e-6. A
// range that holds no power of ten, such as 2e-9 to 8e-9, gives no ticks.
std::vector<double> decadeTicks(double low, double high) {
    std::vector<double> ticks;
    for (double e = std::ceil(std::log10(low)); e <= std::floor(std::log10(high)); e += 1) {
        ticks.push_back(std::pow(10.0, e));
    }
    return ticks;
}

std::vector<double> timeTicks(const StepPlotScale& scale) {
    return scale.logTime ? decadeTicks(scale.tMin, scale.tMax)
                         : linearTicks(scale.tMin, scale.tMax, 5);
}

// Each band once, however many curves share it.
std::vector<const CurveStepResponse*> bandsOf(const std::vector<CurveStepResponse>& responses) {
    // The pointers lead into the caller's vector and hold only while it is unchanged. The first
    // curve with a given band stands for the later ones.
    std::vector<const CurveStepResponse*> bands;
    for (const CurveStepResponse& shown : responses) {
        if (!shown.response || !shown.ripple) {
            continue;
        }
        const bool seen = std::any_of(bands.begin(), bands.end(), [&](const auto* band) {
            return band->ripple->volts == shown.ripple->volts &&
                   band->ripple->source == shown.ripple->source;
        });
        if (!seen) {
            bands.push_back(&shown);
        }
    }
    return bands;
}

void paintBands(QPainter& painter, const StepPlotScale& scale,
                const std::vector<CurveStepResponse>& responses) {
    for (const CurveStepResponse* band : bandsOf(responses)) {
        const double volts = band->ripple->volts;
        // Widget y grows downwards, so the positive voltage gives the smaller y and the
        // rectangle's height comes out positive.
        const double top = scale.y(volts), bottom = scale.y(-volts);
        painter.fillRect(QRectF(scale.area.left(), top, scale.area.width(), bottom - top),
                         rippleBandFill());
        painter.setPen(QPen(rippleBandEdge(), 1));
        painter.drawLine(QPointF(scale.area.left(), top), QPointF(scale.area.right(), top));
        painter.drawLine(QPointF(scale.area.left(), bottom), QPointF(scale.area.right(), bottom));
    }
}

// Each band's caption at the right, just above its upper edge (where a droop
// that has settled inside the band leaves room), or just inside it when the
// frame's top is too near; on a light ground so that a curve through it does
// not hide it. With several bands each names its curve.
void paintBandCaptions(QPainter& painter, const StepPlotScale& scale,
                       const std::vector<CurveStepResponse>& responses) {
    const QFontMetricsF metrics(painter.font());
    const std::vector<const CurveStepResponse*> bands = bandsOf(responses);
    // Below the worst cases written at the frame's top right.
    const double reserved =
        scale.area.top() + 2 +
        static_cast<double>(worstCasesAboveFrame(responses, scale).size()) * (metrics.height() + 2);
    for (const CurveStepResponse* band : bands) {
        QString caption = QString::fromStdString(rippleCaption(*band->ripple));
        if (bands.size() > 1) {
            caption = QString::fromStdString(band->colourName) + QStringLiteral(": ") + caption;
        }
        const double height = metrics.height() + 2;
        const double width = metrics.horizontalAdvance(caption) + 6;
        const double top = scale.y(band->ripple->volts);
        // With a height of 16 and reserved at 70, an edge at 100 puts the box above it at 81. An
        // edge at 80 would put it at 61, so it goes below the edge at 83 instead. The outer min
        // comes last, so staying above the frame's bottom wins over staying below the reserved
        // rows.
        const bool above = top - height - 3 >= reserved;
        const double boxTop = std::min(std::max(above ? top - height - 3 : top + 3, reserved),
                                       scale.area.bottom() - height - 2);
        // A caption wider than the frame starts 4 pixels inside the left edge and runs over on the
        // right, so its beginning stays readable.
        const QRectF box(std::max(scale.area.left() + 4, scale.area.right() - width - 4), boxTop,
                         width, height);
        painter.fillRect(box, QColor(255, 255, 255, 210));
        painter.setPen(rippleBandEdge());
        painter.drawText(box, Qt::AlignCenter, caption);
    }
}

// A worst case above the frame, written at its top right in the curve's
// colour: "worst case 26.6 V, above the frame".
void paintWorstCasesAbove(QPainter& painter, const StepPlotScale& scale,
                          const std::vector<CurveStepResponse>& responses) {
    const QFontMetricsF metrics(painter.font());
    double y = scale.area.top() + 3;
    for (const CurveStepResponse& shown : responses) {
        // The same test as in worstCasesAboveFrame, whose count sets the space that
        // paintBandCaptions leaves free for these rows.
        if (!shown.response || shown.response->worstCaseDroopVolts <= scale.vMax) {
            continue;
        }
        const QString text = worstCaseAboveText(*shown.response);
        const double width = metrics.horizontalAdvance(text) + 6;
        const QRectF box(scale.area.right() - width - 4, y, width, metrics.height() + 2);
        painter.fillRect(box, QColor(255, 255, 255, 210));
        painter.setPen(curveColour(shown.colourName));
        painter.drawText(box, Qt::AlignCenter, text);
        y += metrics.height() + 2;
    }
}

void paintAxes(QPainter& painter, const StepPlotScale& scale) {
    const QFontMetricsF metrics(painter.font());
    const QRectF& area = scale.area;
    const QPen gridPen(QColor(225, 225, 225), 1);
    for (const double t : timeTicks(scale)) {
        const double x = scale.x(t);
        painter.setPen(gridPen);
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(Qt::black);
        const QString text = siText(t, QStringLiteral("s"));
        const double width = metrics.horizontalAdvance(text);
        // The label is centred on its tick but kept inside the widget: stepPlotScale leaves a
        // right margin of 20, so area.right() + 20 is the widget's right edge. std::clamp needs
        // its upper bound to be no less than the lower, so a label must not be wider than the
        // widget.
        const double left = std::clamp(x - width / 2, 0.0, area.right() + 20 - width);
        painter.drawText(QPointF(left, area.bottom() + metrics.ascent() + 4), text);
    }
    for (const double v : linearTicks(scale.vMin, scale.vMax, 6)) {
        const double y = scale.y(v);
        // The 0 V line is darker than the grid. The exact comparison works because linearTicks
        // gives an exact 0 for that tick.
        painter.setPen(v == 0 ? QPen(QColor(150, 150, 150), 1) : gridPen);
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        painter.setPen(Qt::black);
        const QString text = siText(v, QStringLiteral("V"));
        // Right-aligned, ending 6 pixels left of the frame. The text is placed by its baseline, so
        // half the ascent is added to centre it on the grid line.
        painter.drawText(QPointF(area.left() - 6 - metrics.horizontalAdvance(text),
                                 y + metrics.ascent() / 2 - 1),
                         text);
    }
    painter.drawText(QPointF(area.left(), area.top() - metrics.descent() - 4),
                     QStringLiteral("droop (positive when the rail falls)"));
    const QString timeCaption =
        scale.logTime ? QStringLiteral("time (log)") : QStringLiteral("time");
    // Sits below the tick labels, inside the bottom margin of two text heights plus 10 that
    // stepPlotScale sets aside.
    painter.drawText(QPointF(area.right() - metrics.horizontalAdvance(timeCaption),
                             area.bottom() + 2 * metrics.height() + 4),
                     timeCaption);
}

// "o peak   - - worst case" at the top right, above the frame.
void paintKey(QPainter& painter, const StepPlotScale& scale) {
    // Laid out from right to left: x starts at the last word and moves left by each part's width
    // and gap, so the key ends at the frame's right edge whatever the font.
    const QFontMetricsF metrics(painter.font());
    const QString peak = QStringLiteral("peak"), worst = QStringLiteral("worst case");
    const double baseline = scale.area.top() - metrics.descent() - 4;
    const double middle = baseline - metrics.ascent() / 2 + 1;
    double x = scale.area.right() - metrics.horizontalAdvance(worst);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, baseline), worst);
    x -= 30;
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawLine(QPointF(x, middle), QPointF(x + 24, middle));
    x -= 16 + metrics.horizontalAdvance(peak);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(x, baseline), peak);
    painter.setPen(QPen(Qt::black, 1.5));
    // The same circle, of radius 4, that paintResponse puts on a curve's peak.
    painter.drawEllipse(QPointF(x - 8, middle), 4, 4);
}

// The caller must have checked that shown.response is set, since it is dereferenced at once.
void paintResponse(QPainter& painter, const StepPlotScale& scale, const CurveStepResponse& shown) {
    const StepResponse& response = *shown.response;
    const QColor colour = curveColour(shown.colourName);
    QPainterPath path;
    bool started = false;
    for (const TimePoint& point : response.droop) {
        if (!drawnAt(point, scale.logTime)) {
            continue;
        }
        const QPointF at(scale.x(point.timeSeconds), scale.y(point.value));
        // The first point that can be drawn opens the path, which need not be the first in the
        // list: a log axis skips a point at time 0.
        if (started) {
            path.lineTo(at);
        } else {
            path.moveTo(at);
            started = true;
        }
    }
    painter.setPen(QPen(colour, 1.5));
    painter.drawPath(path);
    if (response.worstCaseDroopVolts <= scale.vMax) {
        painter.setPen(QPen(colour, 1, Qt::DashLine));
        const double worstY = scale.y(response.worstCaseDroopVolts);
        painter.drawLine(QPointF(scale.area.left(), worstY), QPointF(scale.area.right(), worstY));
    }
    // A peak at time 0 gets no mark on a log axis, because x() would take the logarithm of 0.
    if (!scale.logTime || response.peakTimeSeconds > 0) {
        painter.setPen(QPen(colour, 1.5));
        painter.drawEllipse(
            QPointF(scale.x(response.peakTimeSeconds), scale.y(response.peakDroopVolts)), 4, 4);
    }
}

} // namespace

QString worstCaseAboveText(const StepResponse& response) {
    return QStringLiteral("worst case ") + siText(response.worstCaseDroopVolts, "V") +
           QStringLiteral(", above the frame \u2191");
}

// Pass the finished scale. A worst case past the limit in stepPlotScale can still fall inside the
// frame when another curve's worst case and the added room have raised vMax, and it then gets a
// dashed line and no text.
std::vector<QString> worstCasesAboveFrame(const std::vector<CurveStepResponse>& responses,
                                          const StepPlotScale& scale) {
    std::vector<QString> texts;
    for (const CurveStepResponse& shown : responses) {
        if (shown.response && shown.response->worstCaseDroopVolts > scale.vMax) {
            texts.push_back(worstCaseAboveText(*shown.response));
        }
    }
    return texts;
}

// With log time from 1e-9 to 1e-6, a time of 1e-8 lies one third of the way across. Needs tMax >
// tMin and, for log time, positive times; stepPlotScale gives such a range and callers leave out
// other points.
double StepPlotScale::x(double seconds) const {
    const double f =
        logTime ? (std::log10(seconds) - std::log10(tMin)) / (std::log10(tMax) - std::log10(tMin))
                : (seconds - tMin) / (tMax - tMin);
    return area.left() + f * area.width();
}

// vMin lands on the frame's bottom and vMax on its top, so a growing droop is drawn upwards.
double StepPlotScale::y(double volts) const {
    return area.bottom() - (volts - vMin) / (vMax - vMin) * area.height();
}

std::optional<StepPlotScale> stepPlotScale(const std::vector<CurveStepResponse>& responses,
                                           bool logTime, const QRectF& widget,
                                           const QFontMetricsF& metrics) {
    StepPlotScale scale;
    scale.logTime = logTime;
    bool any = false;
    for (const CurveStepResponse& shown : responses) {
        if (!shown.response) {
            continue;
        }
        for (const TimePoint& point : shown.response->droop) {
            if (!drawnAt(point, logTime)) {
                continue;
            }
            // The first drawable point sets the range. Starting from the default zeros would pull
            // tMin to 0, which a log axis cannot show.
            if (!any) {
                scale.tMin = scale.tMax = point.timeSeconds;
                scale.vMin = scale.vMax = point.value;
                any = true;
            }
            scale.tMin = std::min(scale.tMin, point.timeSeconds);
            scale.tMax = std::max(scale.tMax, point.timeSeconds);
            scale.vMin = std::min(scale.vMin, point.value);
            scale.vMax = std::max(scale.vMax, point.value);
        }
        if (shown.ripple) {
            scale.vMax = std::max(scale.vMax, shown.ripple->volts);
            scale.vMin = std::min(scale.vMin, -shown.ripple->volts);
        }
    }
    // A single time would make x() divide by zero. Written as a negation, the test also turns away
    // a range that is not a number.
    if (!any || !(scale.tMax > scale.tMin)) {
        return std::nullopt;
    }
    scale.vMin = std::min(scale.vMin, 0.0);
    // A worst case up to the droop's own height above it is in the frame; one
    // further up would squash the droop, so it is written at the top instead.
    const double droopTop = scale.vMax, droopHeight = scale.vMax - scale.vMin;
    for (const CurveStepResponse& shown : responses) {
        if (shown.response && shown.response->worstCaseDroopVolts <= droopTop + droopHeight) {
            scale.vMax = std::max(scale.vMax, shown.response->worstCaseDroopVolts);
        }
    }
    // A droop of exactly 0 throughout, with nothing else to widen the range, would make y() divide
    // by zero; it gets a range of 1 V.
    if (!(scale.vMax > scale.vMin)) {
        scale.vMax = scale.vMin + 1;
    }
    // A little room above and below, so that the peak's mark and the band's
    // edges stay inside the frame.
    const double room = 0.05 * (scale.vMax - scale.vMin);
    scale.vMax += room;
    // When nothing goes below 0, vMin stays at 0 and the 0 V line lies on the frame's bottom edge.
    scale.vMin -= scale.vMin < 0 ? room : 0;
    double labelWidth = 0;
    // Must ask for the same ticks as paintAxes, with the same count and after the room is added,
    // or the left margin would not fit the labels drawn there.
    for (const double v : linearTicks(scale.vMin, scale.vMax, 6)) {
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(siText(v, "V")));
    }
    scale.area =
        widget.adjusted(labelWidth + 12, metrics.height() + 10, -20, -(2 * metrics.height() + 10));
    return scale;
}

QColor rippleBandFill() {
    return QColor(40, 170, 60, 45);
}

QColor rippleBandEdge() {
    return QColor(30, 120, 45);
}

QString siText(double value, const QString& unit) {
    // Zero has no finite logarithm, and converting an infinite or undefined one to int is not
    // defined, so these values leave early without a prefix.
    if (value == 0 || !std::isfinite(value)) {
        return QString::number(value) + QLatin1Char(' ') + unit;
    }
    static const char* const prefixes[] = {"f", "p", "n", "\u00b5", "m", ""};
    // For 2e-8 the logarithm over 3 is about -2.57, so thousands is -3, the scaled value 20 and
    // the prefix "n". The clamp keeps the table index within 0 to 5: smaller values stay in "f"
    // and values of 1000 or more get no prefix.
    const int thousands =
        std::clamp(static_cast<int>(std::floor(std::log10(std::abs(value)) / 3)), -5, 0);
    const double scaled = value / std::pow(10.0, 3 * thousands);
    return QString::number(scaled, 'g', 3) + QLatin1Char(' ') +
           QString::fromUtf8(prefixes[thousands + 5]) + unit;
}

// Both references are kept, not copied, so the vector and the check box must outlive any painting.
// A change to either shows only at the next repaint, which the owner has to ask for.
StepPlot::StepPlot(const std::vector<CurveStepResponse>& responses, const QCheckBox& logTime,
                   QWidget* parent)
    : QWidget(parent), responses_(responses), logTime_(logTime) {
    setMinimumSize(480, 320);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
}

void StepPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Worked out afresh at each paint, so a new size, font, time axis or set of responses needs no
    // more than a repaint.
    const std::optional<StepPlotScale> scale =
        stepPlotScale(responses_, logTime_.isChecked(), QRectF(rect()), QFontMetricsF(font()));
    if (!scale) {
        painter.setPen(Qt::black);
        painter.drawRect(QRectF(rect()).adjusted(60, 20, -20, -40));
        return;
    }
    painter.save();
    painter.setClipRect(scale->area);
    paintBands(painter, *scale, responses_);
    painter.restore();
    paintAxes(painter, *scale);
    painter.save();
    // Five pixels wider than the frame, so that a peak's circle centred on the edge, with radius 4
    // and half a pen's width, is not cut off.
    painter.setClipRect(scale->area.adjusted(-5, -5, 5, 5));
    for (const CurveStepResponse& shown : responses_) {
        if (shown.response) {
            paintResponse(painter, *scale, shown);
        }
    }
    painter.restore();
    painter.setPen(Qt::black);
    // No brush is set, so the rectangle is only an outline and leaves the curves visible.
    painter.drawRect(scale->area);
    paintBandCaptions(painter, *scale, responses_);
    paintWorstCasesAbove(painter, *scale, responses_);
    paintKey(painter, *scale);
}

} // namespace bypass
