// The main window's side of a run: the settings read from its controls when
// Start is pressed, and the run's events shown on the controls, the graph
// windows and in message boxes as they come.
#pragma once

#include "engine/run/run_events.h"
#include "engine/run/run_settings.h"
#include "mainwindow/form1_layout.h"

#include <QString>

#include <string>
#include <vector>

class QWidget;

namespace bypass {

class GraphDataWindow;
class GraphWindow;
class RunProgress;

// Everything a run takes from the window: the selected mode and options, and
// the fields' texts read with the leading-number rule.
RunSettings settingsFromControls(const Form1Controls& controls);

// A ticked target that holds no number at all ("abc"), in file mode, is
// refused at Start in the batch program's words; an empty one draws no line.
// Empty when the target is usable or not read.
std::string targetFieldProblem(const Form1Controls& controls);

// The runs write line breaks as CR LF; the comments boxes keep them as "\n".
QString withNewlineBreaks(const std::string& text);

class RunDisplay : public RunEvents {
  public:
    RunDisplay(QWidget& mainWindow, const Form1Controls& controls, GraphWindow& graphWindow,
               GraphDataWindow& graphDataWindow, RunProgress& progress);

    void resultLineCleared() override;
    void caption(const std::string& text) override;
    void refresh(Refresh what) override;
    void commentsReplaced(const std::string& comments) override;
    void valuesRead(double valueCount) override;
    void totalCapacitance(double microfarads) override;
    void turningPoint(const TurningPoint& point) override;
    void progress(std::int64_t pointsDone, std::int64_t pointsTotal) override;
    void message(const std::string& text) override;
    void graphComments(const std::string& comments) override;
    // Kept for the graph data window's text (the curve's record takes them).
    void netWarning(const std::string& text) override { netWarnings_.push_back(text); }
    // A refusal or a file error in a message box; a completed run beeps
    // twice and shows the graph in place of the main window.
    void ended(const RunOutcome& outcome) override;

    // The turning points of the run under way (or of the last one), in order.
    const std::vector<TurningPoint>& turningPoints() const { return turningPoints_; }
    void clearTurningPoints() {
        turningPoints_.clear();
        netWarnings_.clear();
    }
    // The power net's warnings of the run under way (or of the last one).
    const std::vector<std::string>& netWarnings() const { return netWarnings_; }

  private:
    void showGraph();

    QWidget& mainWindow_;
    const Form1Controls& controls_;
    GraphWindow& graphWindow_;
    GraphDataWindow& graphDataWindow_;
    RunProgress& progress_;
    std::vector<TurningPoint> turningPoints_;
    std::vector<std::string> netWarnings_;
};

} // namespace bypass
