#include "mainwindow/form1.h"

#include "engine/files/net_file.h"
#include "engine/run/recorded_run.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/keyboard_habits.h"
#include "graph/light_palette.h"
#include "graph/window_twips.h"
#include "mainwindow/about.h"
#include "mainwindow/field_rules_wiring.h"
#include "mainwindow/help_command.h"
#include "mainwindow/list_part.h"
#include "mainwindow/logo.h"
#include "mainwindow/net_dialog.h"
#include "mainwindow/optimise_dialog.h"
#include "mainwindow/option_group_focus.h"
#include "mainwindow/rail_target_dialog.h"
#include "mainwindow/run_display.h"
#include "mainwindow/run_progress.h"
#include "mainwindow/screen_fit.h"
#include "mainwindow/window_style.h"
#include "platform/message_box.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <cmath>
#include <utility>

namespace bypass {

namespace {

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

} // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    // One palette for the whole window, light as its white form.
    setPalette(lightWindowPalette());
    setWindowTitle(QStringLiteral("Tessaro Bypass Capacitance Impedance Calculator 3.3"));
    setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Bold));

    // The controls keep their designed places in a client area of the
    // designed size, which scrolls where the screen is too small for it (a
    // small screen, a large scale factor).
    const QRect clientArea = screenRect(60, 1425, 8340, 8085);
    auto* clientScroll = new QScrollArea(this);
    clientScroll->setObjectName(QStringLiteral("clientScroll"));
    clientScroll->setFrameShape(QFrame::NoFrame);
    clientScroll->setFocusPolicy(Qt::NoFocus); // not a stop of the Tab order
    useColours(clientScroll->viewport(), white, black);
    auto* client = new QWidget(clientScroll);
    client->setObjectName(QStringLiteral("client"));
    useColours(client, white, black);
    client->setFixedSize(clientArea.size());
    auto* logo = new QLabel(client);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(QPixmap::fromImage(logoPicture()));
    logo->setGeometry(0, 0, logoWidth, logoHeight);
    controls_ = createForm1Controls(client);
    QList<QAbstractButton*> ticked;
    for (QAbstractButton* button : client->findChildren<QAbstractButton*>()) {
        if (qobject_cast<QPushButton*>(button) == nullptr) {
            ticked.push_back(button);
        }
    }
    outlineIndicators(ticked, this);
    // A frame's style sheet hands its buttons the desktop's palette when they
    // are polished; they are given the window's own back once that is done.
    for (QRadioButton* option : client->findChildren<QRadioButton*>()) {
        option->ensurePolished();
        option->setPalette(client->palette());
    }
    for (QGroupBox* frame : {controls_.inputModeFrame, controls_.startFrequencyFrame,
                             controls_.endFrequencyFrame, controls_.frequencyStepFrame}) {
        keepTabStopOnSelectedOption(frame);
    }
    progress_ = new RunProgress(client);
    clientScroll->setWidget(client);
    setCentralWidget(clientScroll);
    // Where the client area scrolls, the control the focus moves to is
    // brought into view whole (Qt shows only a text box's cursor).
    connect(qApp, &QApplication::focusChanged, clientScroll,
            [clientScroll, client](QWidget*, QWidget* now) {
                if (now != nullptr && client->isAncestorOf(now)) {
                    const QRect place(now->mapTo(client, QPoint(0, 0)), now->size());
                    clientScroll->ensureVisible(place.center().x(), place.center().y(),
                                                place.width() / 2 + 2, place.height() / 2 + 2);
                }
            });
    createMenus();
    placeOnScreen(clientArea);
    controls_.valueCountField->setFocus();

    rules_ = new FieldRulesWiring(controls_, runState_, fileDialog_, this);
    connect(controls_.startButton, &QPushButton::clicked, this, &Form1::startClicked);
    connect(controls_.endButton, &QPushButton::clicked, this, &Form1::endProgram);
    connect(controls_.targetFromRailButton, &QPushButton::clicked, this, &Form1::targetFromRail);

    // The graph windows exist, hidden, from start-up until the program ends,
    // so their drawing and comments outlive every run.
    graphDataWindow_ = std::make_unique<GraphDataWindow>(canvases_);
    graphWindow_ = std::make_unique<GraphWindow>(canvases_, *graphDataWindow_);
    graphWindow_->setGraphBackground(whiteGraphBackground);
    graphDataWindow_->setGraphBackground(whiteGraphBackground);
    graphWindow_->setPrintLogo(logoPicture());
    runState_.curveNumber = 1;
    connectGraphWindows();
    addWindowShortcuts();
    showDrawnCurves();
    display_ = std::make_unique<RunDisplay>(*this, controls_, *graphWindow_, *graphDataWindow_,
                                            *progress_);
}

Form1::~Form1() = default;

RunSettings Form1::currentSettings() const {
    return settingsFromControls(controls_);
}

void Form1::setWorkerPool(WorkerPool* pool) {
    workerPool_ = pool;
    graphWindow_->setWorkerPool(pool);
}

void Form1::setProgressDelay(int milliseconds) {
    progress_->setDelay(milliseconds);
}

// The design places the client area, below the menu bar, on the screen. The
// window is moved or made smaller only where the screen's free area cannot
// hold it, and cannot be made smaller than that: every control stays in view
// or within reach of the scroll bars. The frame is not known before the window
// is shown: a title bar and thin borders are allowed for.
void Form1::placeOnScreen(QRect clientArea) {
    const int menuHeight = menuBar()->sizeHint().height();
    const QRect designed = clientArea.adjusted(0, -menuHeight, 0, 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : designed;
    const int border = 4;
    const QMargins frame(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border,
                         border);
    const QRect placed = clientAreaOnScreen(designed, frame, available,
                                            style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setGeometry(placed);
    setMinimumSize(placed.size());
}

void Form1::createMenus() {
    QMenuBar* bar = menuBar();
    // The regular weight of the window's face: its narrow blank leaves room on
    // the bar for every title after the three blank ones.
    bar->setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Regular));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    QAction* addPart = file->addAction(QStringLiteral("Add Part from &Touchstone..."));
    addPart->setObjectName(QStringLiteral("addPartFromTouchstone"));
    connect(addPart, &QAction::triggered, this, &Form1::addPartFromTouchstone);
    QAction* net = file->addAction(QStringLiteral("&Net..."));
    net->setObjectName(QStringLiteral("netFileItem"));
    connect(net, &QAction::triggered, this, &Form1::chooseNet);
    QAction* optimiseItem = file->addAction(QStringLiteral("&Optimise..."));
    optimiseItem->setObjectName(QStringLiteral("optimise"));
    connect(optimiseItem, &QAction::triggered, this, &Form1::optimise);

    // Three blank titles push the real ones to the right. They can be
    // clicked, and do nothing.
    const std::pair<const char*, int> blankTitles[] = {
        {"space1", 21}, {"space2", 26}, {"space3", 27}};
    for (const auto& [name, blankCount] : blankTitles) {
        QAction* title = bar->addAction(QString(blankCount, QLatin1Char(' ')));
        title->setObjectName(QString::fromLatin1(name));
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

void Form1::connectGraphWindows() {
    connect(graphWindow_.get(), &GraphWindow::runAnotherClicked, this, &Form1::runAnother);
    connect(graphWindow_.get(), &GraphWindow::clearGraphClicked, this, &Form1::clearGraph);
    connect(graphWindow_.get(), &GraphWindow::endClicked, this, &Form1::endProgram);
    connect(graphWindow_.get(), &GraphWindow::closeRequested, this, &Form1::graphWindowClosed);
    connect(graphDataWindow_.get(), &GraphDataWindow::closeRequested, this,
            &Form1::graphWindowClosed);
}

// ---- Commands ----

void Form1::startClicked() {
    // Start is not pressed again while a run goes on (the run holds the
    // input back), but a second run must never work on the same state.
    if (!progress_->begin()) {
        return;
    }
    if (const std::string problem = targetFieldProblem(controls_); !problem.empty()) {
        progress_->end();
        showMessageBox(this, QString::fromStdString(problem));
        return;
    }
    RunSettings settings = settingsFromControls(controls_);
    // The net file is read as the run starts: a refused file stops it here,
    // before anything is written.
    if (!netFilePath_.isEmpty()) {
        const NetFileRead read = readNetFile(netFilePath_.toStdString());
        if (!read.error.empty()) {
            progress_->end();
            showMessageBox(this, QString::fromStdString(read.error));
            return;
        }
        settings.net = read.net;
    }
    RunOptions options;
    options.workers = workerPool_;
    options.stopRequested = progress_->stopFlag();
    display_->clearTurningPoints();
    forgetClearedGraph(); // a run draws over what Undo would put back
    RunRequests requests;
    requests.targetOhms = targetOfFields(settings);
    requests.programVersion = QCoreApplication::applicationVersion().toStdString();
    RecordedRun recorded =
        runAndRecord(settings, requests, runState_, graphOutput_, *display_, options);
    progress_->end();
    if (recorded.completed) {
        runCompleted(std::move(*recorded.completed));
    }
}

void Form1::runCompleted(CompletedRun run) {
    // The comments as the graph data window shows them, line breaks as "\n".
    run.inputs.comments = graphDataWindow_->comments().toStdString();
    // The run has moved the curve number on past the curve it drew.
    drawnCurves_.push_back(drawnCurve(std::move(run), runState_.curveNumber - 1));
    drawnCurves_.back().netWarnings = display_->netWarnings();
    showDrawnCurves();
}

void Form1::showDrawnCurves() {
    graphWindow_->showDrawnCurves(drawnCurves_);
    graphDataWindow_->showDrawnCurves(drawnCurves_);
}

void Form1::endProgram() {
    // Leaves the event loop at once; the windows go when the program ends.
    // (Asking the application to quit would first try to close every window,
    // and the graph windows turn a close into Run Another.)
    QCoreApplication::exit(0);
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}

void Form1::runAnother() {
    graphWindow_->hide();
    graphDataWindow_->hide();
    controls_.commentsField->setPlainText(graphDataWindow_->comments());
    show();
}

void Form1::clearGraph() {
    // Kept for Undo until the next run starts.
    ClearedGraph cleared;
    canvases_.graph.saveInto(cleared.graph);
    canvases_.legend.saveInto(cleared.legend);
    cleared.frame = canvases_.frame;
    cleared.graphComments = graphDataWindow_->comments();
    cleared.formComments = controls_.commentsField->toPlainText();
    cleared.curveNumber = runState_.curveNumber;
    cleared.curves = drawnCurves_;
    clearedGraph_ = std::move(cleared);
    undoClearItem_->setEnabled(true);
    canvases_.clearBoth();
    graphDataWindow_->setComments(QString());
    controls_.commentsField->clear();
    runState_.curveNumber = 1;
    drawnCurves_.clear();
    showDrawnCurves();
    graphWindow_->hide();
    graphDataWindow_->hide();
    show();
}

// Puts back every curve, legend row, colour and comment as Clear graph found
// them, and shows the graph again.
void Form1::undoClearGraph() {
    if (!clearedGraph_) {
        return;
    }
    ClearedGraph cleared = std::move(*clearedGraph_);
    forgetClearedGraph();
    canvases_.graph.restore(cleared.graph);
    canvases_.legend.restore(cleared.legend);
    canvases_.frame = cleared.frame;
    graphDataWindow_->setComments(cleared.graphComments);
    controls_.commentsField->setPlainText(cleared.formComments);
    runState_.curveNumber = cleared.curveNumber;
    drawnCurves_ = std::move(cleared.curves);
    showDrawnCurves();
    graphWindow_->show();
    graphDataWindow_->show();
    graphWindow_->refresh();
    graphDataWindow_->refresh();
    hide();
}

void Form1::forgetClearedGraph() {
    clearedGraph_.reset();
    undoClearItem_->setEnabled(false);
}

// Closing either graph window through its frame keeps everything drawn and
// typed and brings the main window back, as Run Another does.
void Form1::graphWindowClosed() {
    if (graphWindow_->isVisible() || graphDataWindow_->isVisible()) {
        runAnother();
    }
}

// ---- Menus ----

void Form1::addPartFromTouchstone() {
    // The list is named before the part is chosen: a wrong list is said first.
    const std::string listPath = controls_.inputFileField->text().toStdString();
    if (const std::string problem = listFileProblem(listPath); !problem.empty()) {
        showMessageBox(this, QString::fromStdString(problem));
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.proposedPath = touchstonePath_;
    request.nameFilters = {QStringLiteral("Touchstone files (*.s1p *.s2p *.S1P *.S2P)"),
                           QStringLiteral("All files (*)")};
    const std::optional<QString> chosen = askFileName(this, request);
    if (!chosen) {
        return;
    }
    touchstonePath_ = *chosen;
    const AddedPart added = addTouchstonePart(chosen->toStdString(), listPath);
    showMessageBox(this, QString::fromStdString(addedPartMessage(added, listPath)));
}

void Form1::chooseNet() {
    if (const std::optional<QString> chosen = NetDialog::ask(this, netFilePath_)) {
        netFilePath_ = *chosen;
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

void Form1::targetFromRail() {
    if (const std::optional<std::string> target = RailTargetDialog::ask(this)) {
        controls_.targetField->setText(QString::fromStdString(*target));
    }
}

// "Optimise...": the search in a dialog of its own; "Show on graph" there is
// a list-file run of the bank it saved, against the target it held, in the
// net it was found for (which becomes the net of the runs from here, as Net...
// would make it).
void Form1::optimise() {
    OptimiseDialog dialog(workerPool_, this);
    dialog.setTarget(controls_.targetField->text());
    const SweepRange range = sweptRange(settingsFromControls(controls_));
    dialog.setBand(std::pow(10.0, range.startExponent), std::pow(10.0, range.endExponent));
    if (dialog.exec() != QDialog::Accepted || !dialog.listToShow()) {
        return;
    }
    controls_.valuesFromFileOption->setChecked(true);
    controls_.inputFileField->setText(*dialog.listToShow());
    netFilePath_ = dialog.netOfSearch();
    if (const std::optional<QString> target = dialog.flatTarget()) {
        controls_.targetField->setText(*target);
        controls_.targetLineBox->setChecked(true);
    }
    startClicked();
}

} // namespace bypass
