// A run started from a settings record on canvases of its own, with a scratch
// folder for the report and list files, and its events written down as the
// main window would show them.
#pragma once

#include "engine/bank/internal_bank.h"
#include "engine/numbers/number_format.h"
#include "engine/run/run.h"
#include "graph/canvas_graph_output.h"
#include "graph/graph_canvases.h"

#include <gtest/gtest.h>

#include "tests/scratch_folder.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bypass {

// What a run showed, by the events it reported.
class ShownEvents : public RunEvents {
  public:
    std::vector<std::string> messages; // notices and refusal or file-error outcomes
    std::vector<std::string> captions; // every caption, in order
    std::string startCaption = "Start";
    std::vector<std::string> resultLines; // "Found a Min at (MHz) 5.0329", one per turning point
    std::string resultKind;               // the result line's "Min" or "Max"
    std::string resultFrequency;          // and its frequency in MHz
    bool resultLabelsShown = false;
    std::string comments;       // the comments with the list's lines, once a list is read
    std::string valuesReadText; // the number of values a list held, as the window writes it
    std::string totalText;      // the total a list held, as the window writes it
    std::string graphCommentsShown;
    std::vector<TurningPoint> turningPoints;
    bool graphShown = false; // a completed run
    int completedRuns = 0;
    // Asked between blocks; false stops the run.
    std::function<bool(std::int64_t done, std::int64_t total)> onProgress;
    std::atomic<bool> stop{false};

    void resultLineCleared() override {
        resultKind.clear();
        resultFrequency.clear();
        resultLabelsShown = true;
    }
    void caption(const std::string& text) override {
        startCaption = text;
        captions.push_back(text);
    }
    void commentsReplaced(const std::string& text) override { comments = text; }
    void valuesRead(double valueCount) override {
        valuesReadText = formatGeneralNumber(valueCount);
    }
    void totalCapacitance(double microfarads) override {
        totalText = formatGeneralNumber(microfarads);
    }
    void turningPoint(const TurningPoint& point) override {
        turningPoints.push_back(point);
        const ResultLine line = resultLineFor(point);
        resultKind = line.kind;
        resultFrequency = line.frequencyMHz;
        resultLines.push_back(resultSentence(line));
    }
    void progress(std::int64_t done, std::int64_t total) override {
        if (onProgress && !onProgress(done, total)) {
            stop = true;
        }
    }
    void message(const std::string& text) override { messages.push_back(text); }
    void graphComments(const std::string& text) override { graphCommentsShown = text; }
    void ended(const RunOutcome& outcome) override {
        if (outcome.kind() == RunOutcome::Kind::Refused ||
            outcome.kind() == RunOutcome::Kind::Failed) {
            messages.push_back(outcome.message());
        }
        if (outcome.isCompleted()) {
            ++completedRuns;
            graphShown = true;
        }
    }
};

class RunFixture : public testing::Test {
  protected:
    void SetUp() override { folder = makeScratchFolder("bypass_run"); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(folder, ignored);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    std::string write(const std::string& name, const std::string& contents) const {
        writeFile(folder / name, contents);
        return path(name);
    }

    static std::string read(const std::string& file) { return readFile(file); }

    static std::vector<std::string> lines(const std::string& text) { return reportLines(text); }

    // The files in the scratch folder, temporary ones included.
    std::vector<std::string> filesInFolder() const { return fileNamesIn(folder); }

    // The three numbers of an internal bank as typed, the total the window
    // shows for them, and the report in the scratch folder.
    void internalInputs(const std::string& n, const std::string& m, const std::string& r) {
        settings.requestedValueCount = readFieldNumber(n);
        settings.capsPerValue = readFieldNumber(m);
        settings.resistanceOhms = readFieldNumber(r);
        shownTotal =
            updateTotalCapacitance(*state, settings.requestedValueCount, settings.capsPerValue)
                .value_or("");
        settings.totalCapacitanceMicrofarads = readFieldNumber(shownTotal);
        settings.outputFileName = path("report.txt");
    }

    void setFrequencies(int start, int end, double step) {
        settings.startExponent = start;
        settings.endExponent = end;
        settings.stepFraction = step;
    }

    RunOutcome start() {
        events.stop = false;
        RunOptions options;
        options.workers = pool;
        options.stopRequested = &events.stop;
        return startRun(settings, *state, graph, events, options);
    }

    std::filesystem::path folder;
    RunSettings settings;
    std::string shownTotal;
    WorkerPool* pool = nullptr;
    std::unique_ptr<RunState> state = std::make_unique<RunState>();
    std::unique_ptr<GraphCanvases> canvases = std::make_unique<GraphCanvases>();
    CanvasGraphOutput graph{*canvases};
    ShownEvents events;
};

} // namespace bypass
