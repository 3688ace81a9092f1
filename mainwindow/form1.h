// The main window: every run input, Start and End, the rules that keep the
// fields consistent while they are edited, the menus, help and about box. It
// owns the run state and the graph windows, and is the host through which a
// run reads its inputs and shows its progress and results.
#pragma once

#include "canvas_graph_output.h"
#include "file_dialog.h"
#include "graph_canvases.h"
#include "run_host.h"
#include "run_state.h"

#include <QColor>
#include <QElapsedTimer>
#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace bypass {

class About;
class GraphDataWindow;
class GraphWindow;

inline const QColor whiteGraphBackground{255, 255, 255};
inline const QColor grayGraphBackground{210, 210, 210};

class Form1 : public QMainWindow, public RunHost {
    Q_OBJECT

  public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    GraphWindow& graphWindow() { return *graph1_; }
    GraphDataWindow& graphDataWindow() { return *form4_; }
    GraphCanvases& graphCanvases() { return canvases_; }
    // Created on the first " About "; null before.
    About* aboutBox() { return about_.get(); }

    // RunHost: what a run reads from and shows on this window.
    RunState& runState() override { return runState_; }
    RunMode selectedMode() override;
    FrequencySelection selectedFrequencies() override;
    bool targetLineTicked() override;
    std::string fieldText(Field field) override;
    void setFieldText(Field field, const std::string& text) override;
    void showResultLabels() override;
    void setStartCaption(const std::string& caption) override;
    void repaintStartButton() override;
    void repaintMainWindow() override;
    void showMessage(const std::string& text) override;
    void beep() override;
    GraphOutput& graph() override { return graphOutput_; }
    void setGraphComments(const std::string& comments) override;
    void showGraph() override;
    // Keeps the windows painted during a long sweep, shows its progress once
    // it has run for a while, and stops it when Escape is pressed.
    bool keepRunning(std::int64_t pointsDone, std::int64_t pointsTotal) override;
    // The workers that runs started here sweep on; none: this window's thread.
    void setWorkerPool(WorkerPool* pool) { workerPool_ = pool; }
    WorkerPool* workerPool() override { return workerPool_; }

    // How long a run goes before its progress bar appears (tests shorten it).
    void setProgressDelay(int milliseconds) { progressDelayMs_ = milliseconds; }

  protected:
    // Closing the window through its frame ends the program, as End does.
    void closeEvent(QCloseEvent* event) override;
    // During a run: every input is held back, except Escape, which stops it.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void placeOnScreen(QRect clientArea);
    void createControls(QWidget* client);
    void createMenus();
    void setFocusOrder();
    void connectRules();
    void connectGraphWindows();

    // Commands.
    void startClicked();
    void endProgram();
    void runAnother();
    void clearGraph();
    void graphWindowClosed();

    // Field and option rules.
    void resetStartCaption();
    void switchToInternalMode();
    void switchToFileMode();
    void updateTotalCapacitanceField();
    void showOrHideTarget();
    void browseInputFile();
    void browseOutputFile();

    // Menus.
    void chooseGraphBackground(QColor colour);
    void showTickedBackground();
    void showAbout();
    void showHelp();

    QLineEdit* lineEditFor(Field field);

    RunState runState_;
    GraphCanvases canvases_;
    CanvasGraphOutput graphOutput_{canvases_};
    std::unique_ptr<GraphDataWindow> form4_;
    std::unique_ptr<GraphWindow> graph1_;
    std::unique_ptr<About> about_;
    FileDialog cmDialog1_;
    QColor graphBackground_ = whiteGraphBackground;

    // The run in progress.
    QElapsedTimer runClock_;
    QElapsedTimer lastPaint_;
    bool stopRequested_ = false;
    int progressDelayMs_ = 500;
    WorkerPool* workerPool_ = nullptr;

    // Title.
    QLabel* label1_ = nullptr;
    // Input mode.
    QGroupBox* frame4_ = nullptr;
    QRadioButton* option3_ = nullptr;
    QRadioButton* option4_ = nullptr;
    // Files.
    QLabel* label11_ = nullptr;
    QLineEdit* text7_ = nullptr;
    QPushButton* command3_ = nullptr;
    QLabel* label12_ = nullptr;
    QLineEdit* text8_ = nullptr;
    QPushButton* command4_ = nullptr;
    // Target line.
    QCheckBox* check1_ = nullptr;
    QLineEdit* text10_ = nullptr;
    // Start frequency.
    QGroupBox* frame1_ = nullptr;
    QRadioButton* option11_ = nullptr;
    QRadioButton* option1_ = nullptr;
    QRadioButton* option2_ = nullptr;
    QRadioButton* option5_ = nullptr;
    // End frequency.
    QGroupBox* frame2_ = nullptr;
    QRadioButton* option6_ = nullptr;
    QRadioButton* option7_ = nullptr;
    QRadioButton* option8_ = nullptr;
    QRadioButton* option12_ = nullptr;
    // Frequency step.
    QGroupBox* frame3_ = nullptr;
    QRadioButton* option9_ = nullptr;
    QRadioButton* option10_ = nullptr;
    QLabel* label13_ = nullptr;
    // Bank numbers.
    QLabel* label2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLabel* label6_ = nullptr;
    QLabel* label3_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label5_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label4_ = nullptr;
    QLineEdit* text3_ = nullptr;
    // Result line.
    QLabel* label9_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLabel* label10_ = nullptr;
    QLineEdit* text6_ = nullptr;
    // Comments.
    QLabel* label14_ = nullptr;
    QPlainTextEdit* text9_ = nullptr;
    // Commands.
    QPushButton* command1_ = nullptr;
    QPushButton* command2_ = nullptr;
    QProgressBar* runProgress_ = nullptr; // share of the points done, beside Start
    // Menu items that tick the graph background in force.
    QAction* space4a_ = nullptr;
    QAction* space4b_ = nullptr;
};

} // namespace bypass
