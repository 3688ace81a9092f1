/*
 * Computes zoomed and panned views of the graph, maps values to canvas places and back, and lists
 * the axis ticks. A view is four decimal exponents, and each change returns a new view, with both
 * axes passed through heldInside to stay within the home view. The mappings share the same twips
 * per decade, taken from the fixed plot rectangle, so curves, pointer positions and mappingFrame
 * agree. Ticks depend only on the range in view and its width.
 */
#include "graph/plot_view_frame.h"

#include "engine/numbers/number_text.h"

#include <algorithm>
#include <cmath>

namespace bypass {

namespace {

const GraphFrame fixedFrame;

// As the frame takes its logarithms, so that the fixed view maps the same.
double decimalLog(double value) {
    return std::log(value) / std::log(10.0);
}

// The rectangle never changes, so a narrower view has more twips to the decade: going from 5
// decades to 2.5 doubles the result. The span must not be zero.
double twipsPerFrequencyDecade(const PlotViewFrame& view) {
    return (fixedFrame.plotRight - fixedFrame.plotLeft) / frequencySpanDecades(view);
}

double twipsPerImpedanceDecade(const PlotViewFrame& view) {
    return (fixedFrame.plotBottom - fixedFrame.plotTop) /
           (view.highImpedanceExponent - view.lowImpedanceExponent);
}

struct Range {
    double low;
    double high;
};

// A range held inside [lowest, highest], as wide as it was where it can be.
Range heldInside(double low, double span, double lowest, double highest) {
    // A view zoomed back out notch for notch is the whole range again, not
    // a rounding short of it.
    const double whole = highest - lowest;
    span = span > whole * (1 - 1e-9) ? whole : std::max(span, narrowestViewDecades);
    // The span is settled first because the upper limit for low depends on it, and a span above
    // the whole range would turn the clamp's limits round. Within 5 to 10, a low of 9 with span 2
    // becomes 8 to 10.
    low = std::clamp(low, lowest, highest - span);
    return {low, low + span};
}

// Keeps the exponent under the point at the same fraction of the new span. For 5 to 10 at fraction
// 0.2 and factor 2, the point is 6 and the new span 2.5, so low is 6 - 0.5 and the result 5.5 to
// 8.
Range zoomedRange(Range range, double fraction, double factor, double lowest, double highest) {
    const double span = range.high - range.low;
    const double at = range.low + fraction * span;
    const double zoomedSpan = std::clamp(span / factor, narrowestViewDecades, highest - lowest);
    return heldInside(at - fraction * zoomedSpan, zoomedSpan, lowest, highest);
}

// The decimal exponent of a number's leading digit.
int leadingExponent(double value) {
    // The small addition keeps a value a rounding below a power of ten, such as 999.9999999999, in
    // the upper decade. The value must not be zero, which has no logarithm.
    return static_cast<int>(std::floor(std::log10(std::abs(value)) + 1e-9));
}

// Enough significant digits to tell ticks `step` apart, and never fewer than
// the whole part has (800, not 8e+02).
std::string tickNumber(double value, double step) {
    const int lead = leadingExponent(value);
    // For 12.5 with step 0.5 the exponents are 1 and -1, so the larger of 2 and 3 gives three
    // digits. For 800 with step 100 the whole part decides, again three.
    const int digits = std::clamp(std::max(lead + 1, lead - leadingExponent(step) + 1), 1, 15);
    return significantNumberText(value, digits);
}

std::string frequencyTickText(double hertz, double step) {
    struct Unit {
        double hertz;
        const char* name;
    };
    static constexpr Unit units[] = {{1e9, "GHz"}, {1e6, "MHz"}, {1e3, "kHz"}, {1, "Hz"}};
    for (const Unit& unit : units) {
        // Largest unit first; the tolerance makes a tick just under 1e6 read 1 MHz rather than
        // 1000 kHz. Hz takes whatever is left, however small.
        if (hertz >= unit.hertz * (1 - 1e-9) || unit.hertz == 1) {
            return tickNumber(hertz / unit.hertz, step / unit.hertz) + " " + unit.name;
        }
    }
    return {};
}

bool within(double exponent, Range range) {
    // The slack grows with the span, so a tick right on the edge survives rounding at any zoom.
    const double slack = 1e-9 * (range.high - range.low);
    return exponent >= range.low - slack && exponent <= range.high + slack;
}

std::vector<AxisTick> axisTicks(Range range, bool hertz) {
    std::vector<AxisTick> ticks;
    const double span = range.high - range.low;
    // Drops values outside the range, so the loops below may run past both ends. The step serves
    // only to choose the digits of a label.
    const auto add = [&](double value, bool major, double step, bool decadeLabels) {
        if (!within(decimalLog(value), range)) {
            return;
        }
        AxisTick tick;
        tick.value = value;
        tick.major = major;
        if (major) {
            tick.label = decadeLabels
                             ? decadeLabel(static_cast<int>(std::lround(std::log10(value))))
                             : (hertz ? frequencyTickText(value, step) : tickNumber(value, step));
        }
        ticks.push_back(tick);
    };
    const int firstDecade = static_cast<int>(std::floor(range.low + 1e-9));
    const int lastDecade = static_cast<int>(std::floor(range.high + 1e-9));
    if (span >= 0.4) {
        // Multiples of each decade: which of 1 to 9 are labelled narrows with the view.
        for (int decade = firstDecade; decade <= lastDecade; ++decade) {
            const double unit = std::pow(10.0, decade);
            for (int multiple = 1; multiple <= 9; ++multiple) {
                // The other multiples stay as minor ticks. A view from 6 to 8 spans two decades
                // and labels 1, 2, 5, 10, 20, 50 and 100 MHz.
                const bool major = span >= 3     ? multiple == 1
                                   : span >= 1.2 ? multiple == 1 || multiple == 2 || multiple == 5
                                                 : true;
                add(multiple * unit, major, unit, span >= 3);
            }
        }
        return ticks;
    }
    // Less than half a decade: round values evenly spaced, about six across.
    const double lowValue = std::pow(10.0, range.low);
    const double highValue = std::pow(10.0, range.high);
    // For 6 to 6.2 the values run from 1e6 to about 1.585e6, so rough is about 97500 and power
    // 10000. Even 5 times power is too small, so step stays at 100000 and the labels run from 1 to
    // 1.5 MHz.
    const double rough = (highValue - lowValue) / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = 10 * power;
    for (const double multiple : {1.0, 2.0, 5.0}) {
        if (multiple * power >= rough) {
            step = multiple * power;
            break;
        }
    }
    const double minorStep = step / 5;
    // Counting in whole minor steps avoids the rounding that repeated addition would pile up, and
    // makes each fifth index an exact multiple of step, hence a major tick.
    const auto first = static_cast<long long>(std::ceil(lowValue / minorStep));
    const auto last = static_cast<long long>(std::floor(highValue / minorStep));
    for (long long index = first; index <= last; ++index) {
        add(static_cast<double>(index) * minorStep, index % 5 == 0, step, false);
    }
    return ticks;
}

} // namespace

PlotViewFrame resetView() {
    return PlotViewFrame{};
}

bool isHomeView(const PlotViewFrame& view) {
    // Exact comparison works after zooming out because heldInside snaps a nearly whole span to the
    // full range.
    return view == resetView();
}

PlotViewFrame zoomAbout(const PlotViewFrame& view, double xFraction, double yFraction,
                        double factor) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!(factor > 0) || !std::isfinite(factor)) {
        return view;
    }
    const PlotViewFrame home = resetView();
    // Each axis meets its limits separately, so one may stop while the other still zooms. A point
    // outside the plot counts as the nearest edge.
    const Range across = zoomedRange({view.lowFrequencyExponent, view.highFrequencyExponent},
                                     std::clamp(xFraction, 0.0, 1.0), factor,
                                     home.lowFrequencyExponent, home.highFrequencyExponent);
    const Range up = zoomedRange({view.lowImpedanceExponent, view.highImpedanceExponent},
                                 std::clamp(yFraction, 0.0, 1.0), factor, home.lowImpedanceExponent,
                                 home.highImpedanceExponent);
    return {across.low, across.high, up.low, up.high};
}

PlotViewFrame pan(const PlotViewFrame& view, double xFraction, double yFraction) {
    if (!std::isfinite(xFraction) || !std::isfinite(yFraction)) {
        return view;
    }
    const PlotViewFrame home = resetView();
    const double acrossSpan = frequencySpanDecades(view);
    const double upSpan = view.highImpedanceExponent - view.lowImpedanceExponent;
    // The span is kept and only the position gives way: 6 to 8 moved by 0.5 becomes 7 to 9, and
    // moved by 2 it stops at 8 to 10.
    const Range across = heldInside(view.lowFrequencyExponent + xFraction * acrossSpan, acrossSpan,
                                    home.lowFrequencyExponent, home.highFrequencyExponent);
    const Range up = heldInside(view.lowImpedanceExponent + yFraction * upSpan, upSpan,
                                home.lowImpedanceExponent, home.highImpedanceExponent);
    return {across.low, across.high, up.low, up.high};
}

// Does not clip: a frequency outside the view lands beyond the plot's edges. It must be positive
// for the logarithm.
double viewX(const PlotViewFrame& view, double frequencyHz) {
    return fixedFrame.plotLeft +
           twipsPerFrequencyDecade(view) * (decimalLog(frequencyHz) - view.lowFrequencyExponent);
}

double viewY(const PlotViewFrame& view, double impedanceOhms) {
    // Canvas y grows downwards, so higher impedances are subtracted from the bottom edge.
    return fixedFrame.plotBottom -
           twipsPerImpedanceDecade(view) * (decimalLog(impedanceOhms) - view.lowImpedanceExponent);
}

std::optional<double> viewFrequencyAt(const PlotViewFrame& view, double xTwips, double yTwips) {
    const bool inside = xTwips >= fixedFrame.plotLeft && xTwips <= fixedFrame.plotRight &&
                        yTwips >= fixedFrame.plotTop && yTwips <= fixedFrame.plotBottom;
    if (!inside) {
        return std::nullopt; // also for NaN
    }
    // The inverse of viewX: in a view from 6 to 8, a quarter of the way across is 6.5, about 3.16
    // MHz.
    const double exponent =
        view.lowFrequencyExponent + (xTwips - fixedFrame.plotLeft) / twipsPerFrequencyDecade(view);
    return std::pow(10.0, exponent);
}

GraphFrame mappingFrame(const PlotViewFrame& view) {
    GraphFrame frame;
    frame.twipsPerFrequencyDecade = twipsPerFrequencyDecade(view);
    frame.twipsPerImpedanceDecade = twipsPerImpedanceDecade(view);
    // Places the left edge of the whole fixed range, usually off the visible plot. In a view from
    // 6 to 8 a decade is half the plot's width, so 10^5 lies half a width to the left of it.
    frame.plotLeft =
        fixedFrame.plotLeft - frame.twipsPerFrequencyDecade *
                                  (view.lowFrequencyExponent - fixedFrame.firstFrequencyExponent);
    frame.plotRight = frame.plotLeft + frame.twipsPerFrequencyDecade * frequencyDecades;
    frame.plotBottom =
        fixedFrame.plotBottom + frame.twipsPerImpedanceDecade *
                                    (view.lowImpedanceExponent - fixedFrame.firstImpedanceExponent);
    frame.plotTop = frame.plotBottom - frame.twipsPerImpedanceDecade * impedanceDecades;
    return frame;
}

std::vector<AxisTick> frequencyTicks(const PlotViewFrame& view) {
    // The flag adds a hertz unit to labels; from three decades up both axes use decade labels and
    // it has no effect.
    return axisTicks({view.lowFrequencyExponent, view.highFrequencyExponent}, true);
}

std::vector<AxisTick> impedanceTicks(const PlotViewFrame& view) {
    return axisTicks({view.lowImpedanceExponent, view.highImpedanceExponent}, false);
}

} // namespace bypass
