// A run host without a screen: the main window's fields as texts, its captions
// and messages recorded, and real graph canvases. The batch program and the
// tests drive runs through it.
#pragma once

#include "canvas_graph_output.h"
#include "graph_canvases.h"
#include "run_host.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bypass {

class HeadlessHost : public RunHost {
  public:
    HeadlessHost();

    // What the user would have set on the main window.
    RunMode mode = RunMode::InternalBank;
    FrequencySelection frequencies; // 10^6 to 10^9 Hz, " .01 %", as at start-up
    bool check1 = false;
    // Whether a run that does not complete puts the graph back as it was (it
    // keeps a copy of the canvases for that). The batch program, which drops
    // the graph of such a run, turns it off.
    bool keepGraphOfFailedRuns = true;
    // The workers the runs sweep on; none: the thread that starts the run.
    WorkerPool* pool = nullptr;

    // What the runs left behind.
    std::string startCaption = "Start";
    std::vector<std::string> captions; // every caption set, in order
    std::vector<std::string> messages;
    std::vector<std::string> resultLines; // "Found a Min at (MHz) 5.0329", one per turning point
    bool resultLabelsShown = false;
    std::string graphComments;
    int beeps = 0;
    bool graphShown = false;
    bool mainWindowShown = true;

    // Called with each result line as the run finds it.
    std::function<void(const std::string&)> onResultLine;
    // Asked between blocks of sweep points; false stops the run.
    std::function<bool(std::int64_t pointsDone, std::int64_t pointsTotal)> onProgress;

    std::unique_ptr<RunState> state = std::make_unique<RunState>();
    std::unique_ptr<GraphCanvases> canvases = std::make_unique<GraphCanvases>();

    RunState& runState() override { return *state; }
    RunMode selectedMode() override { return mode; }
    FrequencySelection selectedFrequencies() override { return frequencies; }
    bool targetLineTicked() override { return check1; }
    std::string fieldText(Field field) override;
    void setFieldText(Field field, const std::string& text) override;
    void showResultLabels() override { resultLabelsShown = true; }
    void setStartCaption(const std::string& caption) override;
    void repaintStartButton() override {}
    void repaintMainWindow() override {}
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void beep() override { ++beeps; }
    bool graphOutlivesFailedRuns() override { return keepGraphOfFailedRuns; }
    bool keepRunning(std::int64_t pointsDone, std::int64_t pointsTotal) override {
        return !onProgress || onProgress(pointsDone, pointsTotal);
    }
    WorkerPool* workerPool() override { return pool; }
    GraphOutput& graph() override { return graphOutput_; }
    void setGraphComments(const std::string& comments) override { graphComments = comments; }
    void showGraph() override;

  private:
    std::map<Field, std::string> fields_;
    CanvasGraphOutput graphOutput_;
};

} // namespace bypass
