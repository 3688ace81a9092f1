#include "mainwindow/about.h"

#include "graph/window_twips.h"
#include "mainwindow/window_style.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace bypass {

About::About(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Tessaro's Bypass Cap Calc."));
    setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Bold));
    useSystemWindowColours(this);
    setGeometry(screenRect(4320, 2640, 4860, 4140));

    auto* label1 =
        new QLabel(QStringLiteral("Tessaro's Bypass Capacitance Impedance Calculator"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setFont(designFont(Typeface::MsSansSerif, 13.5, Weight::Bold));
    label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1->setWordWrap(true);
    label1->setGeometry(screenRect(240, 120, 4455, 735));

    auto* label2 = new QLabel(QStringLiteral("Version 3.3"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label2->setGeometry(screenRect(1800, 960, 1215, 375));

    auto* command1 = new QPushButton(QStringLiteral("OK"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setAutoDefault(false);
    command1->setGeometry(screenRect(1440, 3600, 1575, 375));
    connect(command1, &QPushButton::clicked, this, &QWidget::hide);
}

void About::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:  // as OK
    case Qt::Key_Escape: // as a box's close control
        event->accept();
        hide();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace bypass
