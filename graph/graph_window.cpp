/*
 * Builds the graph window around the canvas view and turns pointer, key and button input into
 * readouts, overlays, saved files and signals. The drawn curves are held by pointer, so
 * showDrawnCurves is where everything that depends on them is brought up to date, and it has to be
 * called again after each change. The readout hangs on one value, readoutHz_: callers set it
 * first, and showReadout then works out the text, tooltips and marker from it. The canvas holds
 * the lasting drawing, while the tolerance envelope and the contributors are painted over the view
 * by an overlay and never reach the canvas.
 */
#include "graph/graph_window.h"

#include "engine/results/curve_export.h"
#include "engine/sweep/sweep_frequency.h"
#include "engine/tolerance/yield_text.h"
#include "graph/canvas_view.h"
#include "graph/contributor_item.h"
#include "graph/curve_choice.h"
#include "graph/curve_saving.h"
#include "graph/graph_data_window.h"
#include "graph/graph_picture.h"
#include "graph/graph_readout.h"
#include "graph/graph_readout_filter.h"
#include "graph/grid.h"
#include "graph/keyboard_habits.h"
#include "graph/light_palette.h"
#include "graph/step_response_window.h"
#include "graph/tolerance_envelope.h"
#include "graph/window_twips.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/screen_fit.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>

#include <cmath>

namespace bypass {

namespace {

// Twips from the top of the client area at its design size. The readout is 240 high, so it ends at
// 6830 + 240 = 7070, ten twips above the buttons, which end at 7080 + 375 = 7455.
constexpr int buttonTopTwips = 7080;
constexpr int buttonHeightTwips = 375;
constexpr int readoutTopTwips = 6830;

// Gives curves_ something to point at before the first run, so the methods here can dereference it
// without a null check. It has static storage and so outlives the windows that point at it.
const std::vector<DrawnCurve> noCurves;

QString readoutHint() {
    return QStringLiteral(
        "Point at the plot (or give it the focus and use the arrow keys) to read each "
        "curve's |Z|; click to copy the line.");
}

// The name Save Curve proposes first: the report's, as a CSV file beside it.
QString proposedCurveName(const DrawnCurve& curve) {
    const QFileInfo report(QString::fromStdString(curve.run.inputs.reportFileName));
    // An empty report name, or one with nothing before its last dot, gives an empty proposal.
    if (report.completeBaseName().isEmpty()) {
        return {};
    }
    // Only the last suffix is replaced: a report "runs/board.v2.txt" proposes "runs/board.v2.csv".
    return QDir(report.path()).filePath(report.completeBaseName() + QStringLiteral(".csv"));
}

} // namespace

// The order of the steps matters. The view comes first, as the rest is placed on it or connected
// to it; setUpZoom must run before anything calls plotView(), which dereferences zoom_; and
// showDrawnCurves comes last because it uses the Save Curve button, the readout, the contributors,
// the envelope action and the zoom together.
GraphWindow::GraphWindow(GraphCanvases& canvases, GraphDataWindow& dataWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), canvases_(canvases), printing_(canvases, dataWindow),
      curves_(&noCurves), dataWindow_(dataWindow) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("graph1"));
    // Light, as the canvas it shows, whatever the desktop's.
    setPalette(lightWindowPalette());
    setWindowTitle(
        QStringLiteral("Tessaro Bypass Capacitor Impedance Calculator Graphical Output"));
    setFont(canvasFont(true));
    const QRect client = screenRect(330, 480, graphCanvasWidthTwips, graphCanvasHeightTwips);
    // The design's size at first; the plot grows with the window, and the
    // window may be made a quarter shorter for a small screen.
    designedSize_ = client.size();
    setMinimumSize(client.width(), client.height() * 3 / 4);
    // The place is the client area's; the frame goes around it.
    setGeometry(client);
    setAutoFillBackground(true);

    view_ = new CanvasView(canvases_.graph, this);
    view_->setGeometry(0, 0, client.width(), client.height());
    // The canvas's texts end above the readout; below it the buttons stand.
    view_->setPageFit(readoutTopTwips, client.height() - screenPixels(readoutTopTwips));

    colourBackground(canvases_.graph.background());

    // Created after the view, the buttons lie in front of the canvas.
    connect(addButton("Command5", QStringLiteral("Show &Grid"), 240, 1335), &QPushButton::clicked,
            this, &GraphWindow::showGrid);
    connect(addButton("Command2", QStringLiteral("&Run Another"), 2400, 1335),
            &QPushButton::clicked, this, &GraphWindow::runAnotherClicked);
    QPushButton* clear = addButton("Command1", QStringLiteral("&Clear graph"), 3960, 1335);
    clear->setToolTip(QStringLiteral("Erases every curve and the comments; Ctrl+Z brings them "
                                     "back until the next run"));
    connect(clear, &QPushButton::clicked, this, &GraphWindow::clearGraphClicked);
    saveCurveButton_ = addButton("Command6", QStringLiteral("Save C&urve..."), 5340, 1215);
    connect(saveCurveButton_, &QPushButton::clicked, this, &GraphWindow::saveCurve);
    connect(addButton("Command4", QStringLiteral("&Print Graph"), 6600, 1335),
            &QPushButton::clicked, this, &GraphWindow::printGraph);
    connect(addButton("Command3", QStringLiteral("&End"), 8160, 855), &QPushButton::clicked, this,
            &GraphWindow::endClicked);

    // Below the frequency caption and above the buttons; not part of the
    // canvas, so never printed. No background of its own: the canvas shows.
    readout_ = new QLabel(this);
    readout_->setObjectName(QStringLiteral("readoutLine"));
    // The rectangle is that of the design size, which is passed along so that the place can be
    // kept relative to the bottom edge. resizeEvent places these controls again whenever the
    // window's size changes.
    placeAlongBottom(*readout_, screenRect(240, readoutTopTwips, 9030, 240), designedSize_);
    QFont readoutFont = font();
    readoutFont.setBold(false);
    readout_->setFont(readoutFont);
    readout_->setTextInteractionFlags(Qt::NoTextInteraction);
    readout_->setAccessibleName(QStringLiteral("Readout"));
    // An empty line clears readoutHz_, so this call shows the hint and takes the path that does
    // not ask for plotView(). That matters here, since zoom_ is still null.
    showReadout(QString());

    // The plot takes the focus, so its readout can be moved from the keyboard.
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setAccessibleName(QStringLiteral("Impedance graph"));
    view_->setAccessibleDescription(QStringLiteral(
        "Left and Right move the readout; Shift moves it ten steps; Ctrl+C copies it."));
    // The filter sees the plot's keys before the view's own handlers do; see eventFilter.
    view_->installEventFilter(this);

    // The callbacks form a chain: a pixel position becomes twips, the twips become a frequency and
    // its line of text, and the line is then shown, or marked as copied after a click.
    new GraphReadoutFilter(
        *view_,
        [this](QPoint position) {
            // The centre of the pixel under the pointer.
            return view_->twipsAt(QPointF(position) + QPointF(0.5, 0.5));
        },
        [this](QPointF twips) {
            // Storing the frequency is a needed side effect: showReadout gets only the text and
            // takes the marker and the full tooltip from readoutHz_. Off the plot there is no
            // frequency, so the line is empty and the hint comes back.
            readoutHz_ = readoutFrequencyAt(twips);
            return QString::fromStdString(
                readoutHz_ ? bypass::readoutLine(readGraphAt(*curves_, *readoutHz_))
                           : std::string());
        },
        [this](const QString& line) { showReadout(line); },
        [this](const QString& line) {
            // Only the label changes; readoutLine_ keeps the line, so the next showReadout
            // replaces this notice. The line is cut to nine tenths of the label to leave room for
            // the prefix: in a label 600 pixels wide it gets 540.
            readout_->setText(QStringLiteral("Copied: ") +
                              readout_->fontMetrics().elidedText(line, Qt::ElideRight,
                                                                 readout_->width() * 9 / 10));
        });
    // Ctrl+P and Ctrl+S as the buttons, while they can be pressed.
    const auto shortcut = [this](QKeySequence keys, QPushButton* button) {
        auto* keysPress = new QShortcut(keys, this);
        // The key press goes through the button's own click, so the key and the mouse share one
        // connection. The button is also the context object, which ends the connection if the
        // button is destroyed.
        connect(keysPress, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) {
                button->click();
            }
        });
    };
    // Found by the object name that addButton gave it, so the Print Graph button must exist by now
    // and keep the name "Command4".
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_P),
             findChild<QPushButton*>(QStringLiteral("Command4")));
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), saveCurveButton_);

    // The plot's own menu: the picture out, for other programs.
    view_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With the ActionsContextMenu policy, Qt builds the menu from the view's own actions in the
    // order they are added. The two Save Graph items differ only in the resolution they pass on.
    auto* saveGraphItem = new QAction(QStringLiteral("Save Graph..."), view_);
    saveGraphItem->setObjectName(QStringLiteral("saveGraph"));
    saveGraphItem->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    saveGraphItem->setShortcutContext(Qt::WindowShortcut);
    connect(saveGraphItem, &QAction::triggered, this, [this] { saveGraph(96); });
    auto* saveGraphPrintItem = new QAction(QStringLiteral("Save Graph as 300 dpi PNG..."), view_);
    saveGraphPrintItem->setObjectName(QStringLiteral("saveGraph300"));
    connect(saveGraphPrintItem, &QAction::triggered, this, [this] { saveGraph(300); });
    view_->addAction(saveGraphItem);
    view_->addAction(saveGraphPrintItem);
    envelopeAction_ = new QAction(QStringLiteral("Tolerance &Envelope"), view_);
    envelopeAction_->setObjectName(QStringLiteral("ToleranceEnvelope"));
    envelopeAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    // The shortcut works wherever the focus is in this window, not only on the plot.
    envelopeAction_->setShortcutContext(Qt::WindowShortcut);
    connect(envelopeAction_, &QAction::triggered, this, &GraphWindow::showToleranceEnvelope);
    view_->addAction(envelopeAction_);
    auto* stepResponseItem = new QAction(QStringLiteral("Step &Response"), view_);
    stepResponseItem->setObjectName(QStringLiteral("StepResponse"));
    connect(stepResponseItem, &QAction::triggered, this, &GraphWindow::showStepResponse);
    view_->addAction(stepResponseItem);
    // Must follow the setting of the accessible description above, because setUpZoom appends the
    // zoom keys to the text it finds there.
    setUpZoom();
    contributors_ = new ContributorItem(*view_);
    connect(contributors_, &ContributorItem::changed, view_, [this] { view_->update(); });
    // Screen only, in the view shown: the envelope under the curves, the
    // contributors over them.
    view_->setOverlay([this](QPainter& painter, double pixelsPerTwip) {
        const GraphFrame& fixed = canvases_.frame;
        // In the home view, positions come from the canvas's own frame. Zoomed, they come from a
        // frame made for the view shown, while the plot's edges on the screen remain those of the
        // fixed frame, so both are needed below.
        const GraphFrame mapping = isHomeView(plotView()) ? fixed : mappingFrame(plotView());
        if (envelope_) {
            painter.save();
            // Zoomed in, the envelope can reach far beyond the plot, so it is clipped to the
            // plot's rectangle. Intersecting respects a clip the painter already has, and the
            // restore lifts this one before the contributors are painted.
            painter.setClipRect(QRectF(QPointF(fixed.plotLeft, fixed.plotTop) * pixelsPerTwip,
                                       QPointF(fixed.plotRight, fixed.plotBottom) * pixelsPerTwip),
                                Qt::IntersectClip);
            paintToleranceEnvelope(painter, mapping, *envelope_, pixelsPerTwip);
            painter.restore();
        }
        contributors_->paint(painter, fixed, mapping, canvases_.graph.font(), pixelsPerTwip,
                             view_->devicePixelRatioF());
    });
    // The empty start takes the same path as a cleared graph, which disables Save Curve and the
    // envelope item and gives them their tooltips.
    showDrawnCurves(noCurves);
}

// Keeps the address of the list, not a copy, and then updates each control that depends on it. An
// empty list means a cleared graph: the envelope goes and the view returns to the fixed frame.
// With curves in the list, both the envelope and the zoom stay as they are.
void GraphWindow::showDrawnCurves(const std::vector<DrawnCurve>& curves) {
    curves_ = &curves;
    const bool any = !curves.empty();
    saveCurveButton_->setEnabled(any);
    // Only the chosen branch is evaluated, so back() is not called on an empty list. The same
    // holds for the reason worked out below.
    saveCurveButton_->setToolTip(
        any ? QStringLiteral("Saves the impedance of the last run's curve, %1, as CSV or "
                             "Touchstone")
                  .arg(QString::fromStdString(curveLabel(curves.back())))
            : QStringLiteral("No run has completed since the graph was cleared: there is no "
                             "curve to save"));
    if (!any && envelope_) {
        envelope_.reset();
        view_->update();
    }
    contributors_->showDrawnCurves(curves);
    // A cleared graph starts again from the fixed frame; new curves are drawn
    // into the view shown.
    if (!any) {
        setPlotView(resetView());
    }
    view_->redraw();
    // An empty reason means the envelope can be worked out; any other text disables the item and
    // becomes its tooltip.
    const std::string why = any ? whyNoToleranceEnvelope(curves.back())
                                : std::string("No run has completed since the graph was cleared");
    // An open Step Response follows the curves drawn.
    if (stepResponseWindow_ != nullptr && stepResponseWindow_->isVisible()) {
        // A hidden one is passed over here; showStepResponse hands it the current curves when it
        // is next opened.
        stepResponseWindow_->showCurves(curves);
    }
    envelopeAction_->setEnabled(why.empty());
    envelopeAction_->setToolTip(
        why.empty() ? QStringLiteral("The envelope of the last curve over its parts' tolerances")
                    : QString::fromStdString(why));
    // The old line was read from the previous curves, so the readout goes back to the hint until
    // the pointer or the keys move it again.
    showReadout(QString());
}

void GraphWindow::showStepResponse() {
    if (stepResponseWindow_ == nullptr) {
        stepResponseWindow_ = new StepResponseWindow(this);
        stepResponseWindow_->setObjectName(QStringLiteral("StepResponseWindow"));
    }
    // Needed on each opening, not just the first, because showDrawnCurves does not update the
    // window while it is hidden.
    stepResponseWindow_->showCurves(*curves_);
    stepResponseWindow_->show();
    stepResponseWindow_->raise();
}

// Runs the Monte Carlo for the last curve and returns when it is finished, stopped or failed. A
// call that arrives while a run is still under way returns at once, thanks to envelopeRunning_.
// The envelope of an earlier run stays up unless this one succeeds.
void GraphWindow::showToleranceEnvelope() {
    if (curves_->empty() || envelopeRunning_) {
        return;
    }
    const DrawnCurve& curve = curves_->back();
    // The menu item is disabled for the same reason, but this method is public and can be called
    // without it, so the check is made again and the reason shown.
    if (const std::string why = whyNoToleranceEnvelope(curve); !why.empty()) {
        showMessageBox(this, QString::fromStdString(why));
        return;
    }
    envelopeRunning_ = true;
    EnvelopeProgress progress(this);
    MonteCarloResult result =
        curveMonteCarlo(curve, pool_, [&progress](std::int64_t done, std::int64_t boards) {
            return progress.update(done, boards);
        });
    // Cleared before the outcome is looked at, so that none of the ways out below leaves the flag
    // set and blocks every later run.
    envelopeRunning_ = false;
    // Tested before the error, so a run that was stopped ends without a message.
    if (result.stopped) {
        return;
    }
    // A result without an envelope counts as a failure even when it carries no error text, so
    // envelope_ is replaced only by a real one.
    if (!result.error.empty() || !result.envelope) {
        showMessageBox(this, QStringLiteral("The Monte Carlo could not be run: ") +
                                 QString::fromStdString(result.error));
        return;
    }
    envelope_ = std::move(result.envelope);
    // The overlay set in the constructor paints envelope_, so repainting the view is enough and
    // the canvas is left alone.
    view_->update();
    dataWindow_.addToleranceYield(
        QString::fromStdString(curveLabel(curve) + ": " + yieldSentence(result)));
}

QString GraphWindow::readoutLine() const {
    return readoutLine_;
}

// Shows a line for the frequency in readoutHz_, which the caller must have set beforehand. An
// empty line clears that frequency, and with it the marker and the full text. The line is kept
// uncut in readoutLine_ for copying, whatever the label has room for.
void GraphWindow::showReadout(const QString& line) {
    if (line.isEmpty()) {
        readoutHz_.reset();
    }
    readoutLine_ = line;
    readoutText_ =
        readoutHz_ ? QString::fromStdString(bypass::readoutText(readGraphAt(*curves_, *readoutHz_)))
                   : QString();
    // The hint goes to the label only. readoutLine_ stays empty, so Ctrl+C has nothing to copy
    // while the hint is showing.
    const QString shown = line.isEmpty() ? readoutHint() : line;
    // A line for many curves runs past the window: cut under the plot, whole
    // (a line for each curve) in the tooltips and for assistive technology.
    const QString fitted =
        readout_->fontMetrics().elidedText(shown, Qt::ElideRight, readout_->width());
    readout_->setText(fitted);
    readout_->setToolTip(readoutText_);
    readout_->setAccessibleDescription(readoutText_.isEmpty() ? shown : readoutText_);
    view_->setToolTip(readoutText_);
    if (readoutHz_) {
        const GraphFrame& frame = canvases_.frame;
        // The frequency is placed by the view shown, zoomed or not, but the marker runs between
        // the fixed frame's top and bottom, as the plot's area does not move when zoomed.
        const double x = viewX(plotView(), *readoutHz_);
        view_->setMarker(QLineF(x, frame.plotTop, x, frame.plotBottom));
    } else {
        view_->setMarker(std::nullopt);
    }
}

// Moves the readout by a signed number of steps within the range shown. When it is not in that
// range yet, the key press only brings it to the middle and the step is not added.
void GraphWindow::stepReadout(int steps) {
    const GraphFrame& frame = canvases_.frame;
    const double lowest = lowestShownHz();
    const double highest = highestShownHz();
    // Both ends of the range count as shown.
    const bool shown = readoutHz_ && *readoutHz_ >= lowest && *readoutHz_ <= highest;
    // From the middle of the plot when the readout is not on it yet.
    readoutHz_ = shown ? steppedReadoutFrequency(*readoutHz_, steps, lowest, highest,
                                                 readoutStepDecadesShown())
                       : std::sqrt(lowest * highest);
    showReadout(QString::fromStdString(bypass::readoutLine(readGraphAt(*curves_, *readoutHz_))));
    // viewX gives twips and viewAt turns them into the view's pixels, which are then mapped to the
    // screen. The tooltip has to be shown by hand, as no pointer is resting on the marker when the
    // keys move it.
    const QPoint marker =
        view_->viewAt(QPointF(viewX(plotView(), *readoutHz_), frame.plotTop)).toPoint();
    QToolTip::showText(view_->mapToGlobal(marker), readoutText_, view_);
}

// Returning true keeps the key from the view; keys not handled here go on to it as usual. Left
// passes a negative count to stepReadout, so Shift with Left asks for -10 steps.
bool GraphWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int steps = key->modifiers() & Qt::ShiftModifier ? 10 : 1;
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            stepReadout(key->key() == Qt::Key_Left ? -steps : steps);
            return true;
        }
        // With no line to copy, the key is passed on and the clipboard keeps what it holds. What
        // is copied is the whole line, not the shortened one in the label.
        if (key->matches(QKeySequence::Copy) && !readoutLine_.isEmpty()) {
            QGuiApplication::clipboard()->setText(readoutLine_);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Asks for the curve, then for the file, and writes it. Leaving either question unanswered ends
// the method with nothing written or remembered.
void GraphWindow::saveCurve() {
    if (curves_->empty()) {
        showMessageBox(this, QStringLiteral("There is no curve to save: no run has completed "
                                            "since the graph was cleared."));
        return;
    }
    // With more than one drawn, which one (the last at first).
    const std::optional<std::size_t> which =
        askWhichCurve(this, QStringLiteral("Save Curve"), *curves_);
    if (!which) {
        return;
    }
    const DrawnCurve& curve = (*curves_)[*which];
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.proposedPath = saveDialogPath_.isEmpty() ? proposedCurveName(curve) : saveDialogPath_;
    request.nameFilters = {QStringLiteral("CSV files (*.csv)"),
                           QStringLiteral("Touchstone one-port files (*.s1p)"),
                           QStringLiteral("ngspice decks (*.cir)")};
    // Unlike the report, an export may be anything the user keeps; ask first.
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = askFileName(this, request);
    if (!chosen) {
        return;
    }
    // Remembered before writing, so that after a failed save the next attempt proposes the same
    // name again.
    saveDialogPath_ = *chosen;
    const QString written =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const std::string error = saveCurveFile(curve, chosen->toStdString(), written.toStdString());
    if (!error.empty()) {
        showMessageBox(this, QString::fromStdString(error));
    }
}

// The resolution is passed along for PNG files. The canvas itself is saved, so the zoom, the
// envelope, the contributors and the readout's marker are not part of the picture.
void GraphWindow::saveGraph(int pngDotsPerInch) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.proposedPath = graphPicturePath_;
    request.nameFilters = {QStringLiteral("PNG pictures (*.png)"),
                           QStringLiteral("SVG drawings (*.svg)"),
                           QStringLiteral("PDF documents (*.pdf)")};
    request.confirmOverwrite = true;
    const std::optional<QString> chosen = askFileName(this, request);
    if (!chosen) {
        return;
    }
    graphPicturePath_ = *chosen;
    std::vector<std::string> runFiles;
    for (const DrawnCurve& curve : *curves_) {
        // The files of every curve's run go into one list in drawing order; a name that comes up
        // for two curves is listed twice.
        for (const std::string& file : curveRunFiles(curve.run)) {
            runFiles.push_back(file);
        }
    }
    const std::string error =
        saveGraphPicture(canvases_.graph, chosen->toStdString(), pngDotsPerInch, runFiles);
    if (!error.empty()) {
        showMessageBox(this, QString::fromStdString(error));
    }
}

// Makes a button at its design place, owned by the window as its child. The name becomes the
// object name by which findChild looks buttons up, and pressOnReturn makes Return and Enter press
// it.
QPushButton* GraphWindow::addButton(const char* name, const QString& caption, int leftTwips,
                                    int widthTwips) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    placeAlongBottom(*button, screenRect(leftTwips, buttonTopTwips, widthTwips, buttonHeightTwips),
                     designedSize_);
    pressOnReturn(button);
    return button;
}

void GraphWindow::setGraphBackground(QColor colour) {
    canvases_.graph.setBackground(colour);
    colourBackground(colour);
    refresh();
}

void GraphWindow::colourBackground(QColor colour) {
    // Starts from the present palette and changes one role, so the other light colours set in the
    // constructor remain.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

void GraphWindow::refresh() {
    view_->refresh();
}

void GraphWindow::showGrid() {
    // Drawn on the canvas itself, unlike the overlay, so the grid is also in the pictures that
    // saveGraph writes. Pressing the button again draws the same lines in the same places.
    drawGrid(canvases_.frame, canvases_.graph);
    refresh();
}

void GraphWindow::printGraph() {
    printing_.printGraph(this);
}

void GraphWindow::closeEvent(QCloseEvent* event) {
    // Closed, the window would only be hidden, leaving no window on the screen
    // while the main window stays hidden; the main window decides instead.
    event->ignore();
    emit closeRequested();
}

void GraphWindow::showEvent(QShowEvent* event) {
    // The canvas is drawn on while the window is hidden.
    refresh();
    QWidget::showEvent(event);
}

} // namespace bypass
