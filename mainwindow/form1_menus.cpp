// The main window's menu bar, its window-wide shortcuts and the commands of
// the menus that act on the window itself: the graph background, the about
// box and the help page.
#include "mainwindow/form1.h"

#include "graph/fonts.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "mainwindow/about.h"
#include "mainwindow/help_command.h"
#include "platform/message_box.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <utility>

namespace bypass {

void Form1::createMenus() {
    QMenuBar* bar = menuBar();
    // The regular weight of the window's face: its narrow blank leaves room on
    // the bar for every title after the three blank ones.
    bar->setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Regular));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    fileMenu_ = file;
    QAction* addPart = file->addAction(QStringLiteral("Add Part from &Maker's Data..."));
    addPart->setObjectName(QStringLiteral("addPartFromMakersData"));
    connect(addPart, &QAction::triggered, this, &Form1::addPartFromMakersData);
    QAction* net = file->addAction(QStringLiteral("&Net..."));
    net->setObjectName(QStringLiteral("netFileItem"));
    connect(net, &QAction::triggered, this, &Form1::chooseNet);
    QAction* optimiseItem = file->addAction(QStringLiteral("&Optimise..."));
    optimiseItem->setObjectName(QStringLiteral("optimise"));
    connect(optimiseItem, &QAction::triggered, this, &Form1::optimise);

    // Three blank titles push the real ones to the right, and do nothing.
    // Disabled, they look the same and are passed over by the keyboard's
    // way along the bar.
    const std::pair<const char*, int> blankTitles[] = {
        {"space1", 21}, {"space2", 26}, {"space3", 27}};
    for (const auto& [name, blankCount] : blankTitles) {
        QAction* title = bar->addAction(QString(blankCount, QLatin1Char(' ')));
        title->setObjectName(QString::fromLatin1(name));
        title->setEnabled(false);
    }

    QMenu* backgroundMenu =
        bar->addMenu(QStringLiteral("&Graph Background") + QString(13, QLatin1Char(' ')));
    backgroundMenu->setObjectName(QStringLiteral("Space4"));
    whiteBackgroundItem_ = backgroundMenu->addAction(QStringLiteral("&White Graph Background"));
    whiteBackgroundItem_->setObjectName(QStringLiteral("Space4a"));
    grayBackgroundItem_ = backgroundMenu->addAction(QStringLiteral("G&ray Graph Background"));
    grayBackgroundItem_->setObjectName(QStringLiteral("Space4b"));
    whiteBackgroundItem_->setCheckable(true);
    grayBackgroundItem_->setCheckable(true);
    showTickedBackground();
    connect(whiteBackgroundItem_, &QAction::triggered, this,
            [this] { chooseGraphBackground(whiteGraphBackground); });
    connect(grayBackgroundItem_, &QAction::triggered, this,
            [this] { chooseGraphBackground(grayGraphBackground); });

    // These two act on their title; they have no drop-down.
    QAction* aboutItem = bar->addAction(QStringLiteral(" &About "));
    aboutItem->setObjectName(QStringLiteral("space5"));
    connect(aboutItem, &QAction::triggered, this, &Form1::showAbout);
    QAction* help = bar->addAction(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help"));
    connect(help, &QAction::triggered, this, &Form1::showHelp);
    helpItem_ = help;
}

// F1 opens the help and Ctrl+Q ends the program from any of the windows.
void Form1::addWindowShortcuts() {
    helpItem_->setShortcut(QKeySequence(Qt::Key_F1));
    auto* end = new QAction(QStringLiteral("End"), this);
    end->setObjectName(QStringLiteral("endShortcut"));
    end->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(end, &QAction::triggered, this, &Form1::endProgram);
    addAction(end);
    // Ctrl+Z undoes Clear graph until the next run, from any of the windows
    // (a text field's own Undo comes first while it has the focus).
    undoClearItem_ = new QAction(QStringLiteral("Undo Clear graph"), this);
    undoClearItem_->setObjectName(QStringLiteral("undoClearGraph"));
    undoClearItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoClearItem_->setEnabled(false);
    connect(undoClearItem_, &QAction::triggered, this, &Form1::undoClearGraph);
    addAction(undoClearItem_);
    for (QWidget* window : {static_cast<QWidget*>(graphWindow_.get()),
                            static_cast<QWidget*>(graphDataWindow_.get())}) {
        window->addAction(helpItem_);
        window->addAction(end);
        window->addAction(undoClearItem_);
    }
}

void Form1::chooseGraphBackground(QColor colour) {
    if (runState_.curveNumber > 1) {
        // The click has already moved the tick; put it back first.
        showTickedBackground();
        showMessageBox(this,
                       QStringLiteral("Cannot change graph background while graph is present."));
        return;
    }
    graphBackground_ = colour;
    showTickedBackground();
    graphWindow_->setGraphBackground(colour);
    graphDataWindow_->setGraphBackground(colour);
}

void Form1::showTickedBackground() {
    whiteBackgroundItem_->setChecked(graphBackground_ == whiteGraphBackground);
    grayBackgroundItem_->setChecked(graphBackground_ == grayGraphBackground);
}

void Form1::showAbout() {
    if (!about_) {
        about_ = std::make_unique<About>();
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void Form1::showHelp() {
    openHelp(this, helpFilePath());
}

} // namespace bypass
