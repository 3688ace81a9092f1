/*
 * Builds the About window from labels and a button at fixed places given in twips. OK, Return,
 * Enter and Escape all just hide it, so the same object with its contents can be shown again.
 */
#include "mainwindow/about.h"

#include "graph/window_twips.h"
#include "mainwindow/window_style.h"
#include "platform/screen_fit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace bypass {

// Qt::Window gives it a frame of its own although it has a parent, which still owns it and deletes
// it.
About::About(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About Tessaro's Bypass Cap Calc."));
    // The labels and the button inherit this font; the title sets a larger one for itself.
    setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Bold));
    useSystemWindowColours(this);
    setGeometry(screenRect(4320, 2640, 4860, 4140));

    auto* titleLabel =
        new QLabel(QStringLiteral("Tessaro's Bypass Capacitance Impedance Calculator"), this);
    titleLabel->setObjectName(QStringLiteral("Label1"));
    titleLabel->setFont(designFont(Typeface::MsSansSerif, 13.5, Weight::Bold));
    titleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    titleLabel->setWordWrap(true);
    titleLabel->setGeometry(screenRect(240, 120, 4455, 735));

    auto* versionLabel = new QLabel(QStringLiteral("Version 3.3"), this);
    versionLabel->setObjectName(QStringLiteral("Label2"));
    versionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    versionLabel->setGeometry(screenRect(1800, 960, 1215, 375));

    auto* okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("Command1"));
    okButton->setAutoDefault(false);
    okButton->setGeometry(screenRect(1440, 3600, 1575, 375));
    // The window owns the button, so the connection lasts as long as both do.
    connect(okButton, &QPushButton::clicked, this, &QWidget::hide);
}

// Keys other than these go on to QWidget, which leaves them unhandled.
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
