// The main window: every run input, Start and End, the menus, help and about
// box. It owns the run state and the graph windows. Its controls come from
// the layout table (form1_layout), their rules from field_rules_wiring, and a
// run's events are shown by run_display with run_progress keeping the window
// alive while the sweep goes on.
#pragma once

#include "engine/bank/capacitor_bank.h"
#include "engine/run/run_settings.h"
#include "engine/sweep/sweep.h"
#include "graph/canvas_graph_output.h"
#include "graph/drawn_curve.h"
#include "graph/graph_canvases.h"
#include "mainwindow/form1_layout.h"
#include "platform/file_dialog.h"

#include <QColor>
#include <QMainWindow>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;

namespace bypass {

class About;
class FieldRulesWiring;
class GraphDataWindow;
class GraphWindow;
class RememberedInputsWiring;
class RunDisplay;
class RunProgress;
class WorkerPool;

inline const QColor whiteGraphBackground{255, 255, 255};
inline const QColor grayGraphBackground{210, 210, 210};

class Form1 : public QMainWindow {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);
    // Undoes the last Clear graph (Ctrl+Z); false when there is none to undo.
    bool canUndoClearGraph() const { return clearedGraph_.has_value(); }
    ~Form1() override;

    GraphWindow& graphWindow() { return *graphWindow_; }
    GraphDataWindow& graphDataWindow() { return *graphDataWindow_; }
    GraphCanvases& graphCanvases() { return canvases_; }
    RunState& runState() { return runState_; }
    // The curves drawn since start-up or the last Clear graph, one for each
    // completed run, in drawing order.
    const std::vector<DrawnCurve>& drawnCurves() const { return drawnCurves_; }
    // Created on the first " About "; null before.
    About* aboutBox() { return about_.get(); }

    // What Start would run with, read from the controls as they stand.
    RunSettings currentSettings() const;

    // The workers that runs started here sweep on (and the graph window's
    // Monte Carlo); none: this window's thread.
    void setWorkerPool(WorkerPool* pool);
    // How long a run goes before its progress bar appears (tests shorten it).
    void setProgressDelay(int milliseconds);

  protected:
    // Closing the window through its frame ends the program, as End does.
    void closeEvent(QCloseEvent* event) override;

  private:
    void placeOnScreen(QRect clientArea);
    void createMenus();
    void connectGraphWindows();
    void addWindowShortcuts();

    // Commands.
    void startClicked();
    // A completed run's record, kept as a drawn curve.
    void runCompleted(CompletedRun run);
    void endProgram();
    void runAnother();
    void clearGraph();
    void undoClearGraph();
    void forgetClearedGraph();
    void graphWindowClosed();
    // The graph windows follow the drawn curves.
    void showDrawnCurves();
    // "Target from rail...": the target field from a rail's voltage, ripple and load step.
    void targetFromRail();
    // "Optimise...": the fewest capacitors of a library that hold a target.
    void optimise();

    // Menus.
    // "Add Part from Maker's Data...": a maker's Touchstone file or SPICE
    // model fitted and added to the list file named in Input Filename.
    void addPartFromMakersData();
    // "Net...": the power net file of the following runs.
    void chooseNet();
    void chooseGraphBackground(QColor colour);
    void showTickedBackground();
    void showAbout();
    void showHelp();

    RunState runState_;
    std::vector<DrawnCurve> drawnCurves_;
    GraphCanvases canvases_;
    CanvasGraphOutput graphOutput_{canvases_};
    std::unique_ptr<GraphDataWindow> graphDataWindow_;
    std::unique_ptr<GraphWindow> graphWindow_;
    std::unique_ptr<About> about_;
    // The Browse buttons' dialogs: the list file's and the report's.
    FileDialog listFileDialog_;
    FileDialog reportFileDialog_;
    QString makersDataPath_; // Add Part proposes the last maker's file chosen
    QString netFilePath_;    // the power net of every run from here; empty: none
    QColor graphBackground_ = whiteGraphBackground;
    WorkerPool* workerPool_ = nullptr;

    Form1Controls controls_;
    FieldRulesWiring* rules_ = nullptr;            // owned by the window
    RunProgress* progress_ = nullptr;              // owned by the window
    RememberedInputsWiring* remembered_ = nullptr; // owned by the window
    std::unique_ptr<RunDisplay> display_;

    // Menu items that tick the graph background in force.
    QAction* whiteBackgroundItem_ = nullptr;
    QAction* grayBackgroundItem_ = nullptr;
    QAction* helpItem_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QAction* undoClearItem_ = nullptr; // enabled while there is a cleared graph

    // What Clear graph took away, until the next run starts.
    struct ClearedGraph {
        Canvas::Saved graph;
        Canvas::Saved legend;
        GraphFrame frame;
        QString graphComments;
        QString formComments;
        int curveNumber = 1;
        std::vector<DrawnCurve> curves;
    };
    std::optional<ClearedGraph> clearedGraph_;
    // The rail last taken from "Target from rail...": a run whose target is
    // still its impedance was checked against that rail.
    std::optional<RailTarget> rail_;
};

} // namespace bypass
