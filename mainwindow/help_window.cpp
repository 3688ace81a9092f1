#include "mainwindow/help_window.h"

#include "graph/light_palette.h"
#include "platform/screen_fit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace bypass {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(QStringLiteral("Bypass Cap Impedance Calculator - Help"));
    // The page is dark text on light paper, under a dark desktop too.
    setPalette(lightWindowPalette());
    setAutoFillBackground(true);
    keepOnScreenWhenShown(*this);

    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("helpNote"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpBrowser"));
    browser_->setAccessibleName(QStringLiteral("Help"));
    // The page's contents links lead within it; a link out goes to the
    // desktop's browser.
    browser_->setOpenExternalLinks(true);

    auto* closeButton = new QPushButton(QStringLiteral("&Close"), this);
    closeButton->setObjectName(QStringLiteral("helpClose"));
    closeButton->setAutoDefault(false);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(note_);
    layout->addWidget(browser_, 1);
    layout->addLayout(buttons);
    resize(720, 640);
}

bool HelpWindow::showPage(const QString& pageFile, const QString& viewerProblem) {
    // Read first: a page that is gone or unreadable is said in a message,
    // not shown as an empty window.
    QFile page(pageFile);
    if (!QFileInfo(pageFile).isFile() || !page.open(QIODevice::ReadOnly)) {
        return false;
    }
    page.close();
    browser_->setSource(QUrl::fromLocalFile(QFileInfo(pageFile).absoluteFilePath()));
    note_->setText(QStringLiteral("The desktop's viewer could not show the help page \"%1\" (%2), "
                                  "so it is shown here.")
                       .arg(QDir::toNativeSeparators(pageFile), viewerProblem));
    show();
    raise();
    activateWindow();
    browser_->setFocus();
    return true;
}

QString HelpWindow::note() const {
    return note_->text();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace bypass
