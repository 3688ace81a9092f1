/*
 * Settles the light colours of the windows and makes unticked indicators visible on them.
 * lightWindowPalette tests the application's palette and falls back on a fixed set of colours
 * where text is not darker than its paper. outlineIndicators gives a group of buttons one shared
 * proxy style, which lets the base style draw each indicator in its window's palette and then
 * strokes an outline over it.
 */
#include "graph/light_palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace bypass {

namespace {

// Both pairs must pass, and equal lightness fails: white boxes with black text do not help a
// window of lightness 50 under text of 240.
bool isLight(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() > palette.color(QPalette::Text).lightness() &&
           palette.color(QPalette::Window).lightness() >
               palette.color(QPalette::WindowText).lightness();
}

// Fusion's light colours, spelled out so that no platform theme changes them.
QPalette standardLightPalette() {
    const QColor window(239, 239, 239);
    const QColor text(0, 0, 0);
    // The constructor derives the roles from this one gray. A setColor without a group then
    // overwrites its role in every group, so the Disabled colours have to come last.
    QPalette palette(window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    palette.setColor(QPalette::AlternateBase, QColor(247, 247, 247));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, QColor(255, 255, 255));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Midlight, QColor(202, 202, 202));
    palette.setColor(QPalette::Mid, QColor(184, 184, 184));
    palette.setColor(QPalette::Dark, QColor(159, 159, 159));
    palette.setColor(QPalette::Shadow, QColor(118, 118, 118));
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    palette.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 128));
    const QColor disabledText(190, 190, 190);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Base, window);
    return palette;
}

// The window's own style, with a firm outline round each indicator: the gray
// dark enough to keep a contrast above 3 against white where it is smoothed.
class OutlinedIndicators : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const bool indicator =
            element == PE_IndicatorRadioButton || element == PE_IndicatorCheckBox;
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (!indicator || button == nullptr) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // In the window's colours: a frame's style sheet may have handed the
        // button the desktop's.
        QStyleOptionButton inWindowColours(*button);
        // The option is const, so a copy carries the new palette; without a widget it keeps the
        // palette it came with.
        if (widget != nullptr) {
            inWindowColours.palette = widget->window()->palette();
        }
        QProxyStyle::drawPrimitive(element, &inWindowColours, painter, widget);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        QPen pen(QColor(64, 64, 64));
        pen.setWidthF(1.0);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // A pen 1 wide reaches 0.5 to each side of its path, so a 13 by 13 indicator gets a path
        // from 0.5 to 12.5 and the stroke stays within 0 to 13.
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        if (element == PE_IndicatorRadioButton) {
            painter->drawEllipse(box);
        } else {
            painter->drawRect(box);
        }
        painter->restore();
    }
};

} // namespace

void outlineIndicators(const QList<QAbstractButton*>& buttons, QObject* owner) {
    if (buttons.isEmpty()) {
        return;
    }
    // QProxyStyle takes ownership of its base, so it gets a new instance made by name; the style
    // the button uses now may serve other widgets too.
    auto* style = new OutlinedIndicators(QStyleFactory::create(buttons.front()->style()->name()));
    // setStyle does not take ownership, so this parent is what deletes the style.
    style->setParent(owner);
    for (QAbstractButton* button : buttons) {
        button->setStyle(style);
    }
}

QPalette lightWindowPalette() {
    const QPalette desktop = QApplication::palette();
    return isLight(desktop) ? desktop : standardLightPalette();
}

} // namespace bypass
