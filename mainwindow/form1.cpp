#include "mainwindow/form1.h"

#include "engine/files/net_file.h"
#include "engine/run/recorded_run.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/keyboard_habits.h"
#include "graph/light_palette.h"
#include "graph/window_twips.h"
#include "mainwindow/about.h"
#include "mainwindow/add_part.h"
#include "mainwindow/field_rules_wiring.h"
#include "mainwindow/logo.h"
#include "mainwindow/net_dialog.h"
#include "mainwindow/optimise_dialog.h"
#include "mainwindow/option_group_focus.h"
#include "mainwindow/rail_target_dialog.h"
#include "mainwindow/remembered_inputs_wiring.h"
#include "mainwindow/run_display.h"
#include "mainwindow/run_progress.h"
#include "mainwindow/window_style.h"
#include "platform/message_box.h"
#include "platform/screen_fit.h"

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
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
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
    keepOnScreenWhenShown(*this);
    controls_.valueCountField->setFocus();

    rules_ = new FieldRulesWiring(controls_, runState_, listFileDialog_, reportFileDialog_, this);
    remembered_ = new RememberedInputsWiring(controls_, listFileDialog_, reportFileDialog_,
                                             fileMenu_, openRememberedSettings(), this);
    remembered_->restore();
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
    const QRect placed = clientAreaOnScreen(designed, windowFrameMargins(*this), available,
                                            style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setGeometry(placed);
    setMinimumSize(placed.size());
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
    remembered_->runCompleted(run.inputs);
    // The comments as the graph data window shows them, line breaks as "\n".
    run.inputs.comments = graphDataWindow_->comments().toStdString();
    // The run has moved the curve number on past the curve it drew.
    drawnCurves_.push_back(drawnCurve(std::move(run), runState_.curveNumber - 1));
    drawnCurves_.back().netWarnings = display_->netWarnings();
    // The field's text read as the run read it: the rail's target, retyped or not.
    const std::optional<double> target = drawnCurves_.back().run.inputs.targetImpedanceOhms;
    if (rail_ && target && *target == readFieldNumber(railTargetFieldText(*rail_))) {
        drawnCurves_.back().rail = rail_;
    }
    showDrawnCurves();
}

void Form1::showDrawnCurves() {
    graphWindow_->showDrawnCurves(drawnCurves_);
    graphDataWindow_->showDrawnCurves(drawnCurves_);
}

void Form1::endProgram() {
    // The inputs are kept for the next start (settings, not a file of the user's).
    remembered_->save();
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

void Form1::addPartFromMakersData() {
    bypass::addPartFromMakersData(this, controls_.inputFileField->text(), makersDataPath_,
                                  *progress_);
}

void Form1::chooseNet() {
    if (const std::optional<QString> chosen = NetDialog::ask(this, netFilePath_)) {
        netFilePath_ = *chosen;
    }
}

void Form1::targetFromRail() {
    if (const std::optional<RailTarget> rail = RailTargetDialog::askRail(this)) {
        controls_.targetField->setText(QString::fromStdString(railTargetFieldText(*rail)));
        rail_ = rail;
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
    // Clicked, not only checked, so the field rules show file mode's rows and
    // the ticked target's field, as when the user does it.
    if (!controls_.valuesFromFileOption->isChecked()) {
        controls_.valuesFromFileOption->click();
    }
    controls_.inputFileField->setText(*dialog.listToShow());
    netFilePath_ = dialog.netOfSearch();
    if (const std::optional<QString> target = dialog.flatTarget()) {
        controls_.targetField->setText(*target);
        if (!controls_.targetLineBox->isChecked()) {
            controls_.targetLineBox->click();
        }
    }
    startClicked();
}

} // namespace bypass
