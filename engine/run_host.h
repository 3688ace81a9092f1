// The narrow interface through which a run reaches the windows: the fields it
// reads and writes, its progress caption, messages, the beep, repaints, and the
// graph. The main window implements it, and so does a headless host, so every
// run can be driven without a screen.
#pragma once

#include "graph_output.h"
#include "run_settings.h"
#include "run_state.h"
#include "sweep.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bypass {

class WorkerPool;

// The main window's text fields, by their control names.
enum class Field {
    Text1,  // number of capacitor values
    Text2,  // capacitors of each value
    Text3,  // total capacitance (uF)
    Text4,  // resistance R (ohms); in file mode the number of values read
    Text5,  // result line: "Min" or "Max"
    Text6,  // result line: frequency (MHz)
    Text7,  // capacitor list file
    Text8,  // report file
    Text9,  // comments
    Text10, // target impedance (ohms)
};

// The frequency choices of the three option groups.
struct FrequencySelection {
    int startExponent = 6;
    int endExponent = 9;
    double stepFraction = 0.0001;
};

class RunHost {
  public:
    virtual ~RunHost() = default;

    // Bank, value count and curve number, owned by the main window.
    virtual RunState& runState() = 0;

    virtual RunMode selectedMode() = 0;
    virtual FrequencySelection selectedFrequencies() = 0;
    virtual bool targetLineTicked() = 0; // Check1

    virtual std::string fieldText(Field field) = 0;
    // Writing a field fires its change rules, as typing into it would.
    virtual void setFieldText(Field field, const std::string& text) = 0;
    virtual void showResultLabels() = 0; // "Found a", "at (MHz)"
    virtual void setStartCaption(const std::string& caption) = 0;
    virtual void repaintStartButton() = 0;
    virtual void repaintMainWindow() = 0;

    // A modal message box with the text and a single OK button.
    virtual void showMessage(const std::string& text) = 0;
    virtual void beep() = 0;

    // Whether the graph outlives a run that does not complete (stopped, refused
    // by the frequency check, or its report could not be written). Then the run
    // keeps a copy of both canvases to put back, which costs a copy of each; a
    // host that drops the graph after such a run (the batch program) saves it.
    virtual bool graphOutlivesFailedRuns() { return true; }

    // Asked between blocks of sweep points: the host may update a progress
    // display and keep its windows painted. False stops the run: nothing it
    // wrote or drew is kept.
    virtual bool keepRunning(std::int64_t pointsDone, std::int64_t pointsTotal) {
        (void)pointsDone;
        (void)pointsTotal;
        return true;
    }

    // The workers a run's sweep uses; nullptr: the run's own thread alone.
    virtual WorkerPool* workerPool() { return nullptr; }

    virtual GraphOutput& graph() = 0;
    virtual void setGraphComments(const std::string& comments) = 0; // graph data window's box
    // Shows the graph window and the graph data window and hides the main window.
    virtual void showGraph() = 0;
};

} // namespace bypass
