#include "mainwindow/window_style.h"

#include <QPalette>
#include <QWidget>

namespace bypass {

void useSystemWindowColours(QWidget* widget) {
    // The system's window colour is the one text boxes are filled with, which
    // the palette calls Base; its text colour is Text. The window's palette
    // holds them (the main window's is always light).
    const QPalette system = widget->palette();
    useColours(widget, system.color(QPalette::Base), system.color(QPalette::Text));
}

void useColours(QWidget* widget, QColor background, QColor text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    // Buttons, the check box among them, fill with their own role.
    palette.setColor(widget->backgroundRole(), background);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace bypass
