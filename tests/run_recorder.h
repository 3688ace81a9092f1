// Run events and graph calls written down as short lines, so a test can
// compare what a run reported with what it should have, in order.
#pragma once

#include "engine/numbers/number_format.h"
#include "engine/run/graph_output.h"
#include "engine/run/run_events.h"

#include <functional>
#include <string>
#include <vector>

namespace bypass {

// Turns the callbacks of a run into data that a test can compare. RecordedEvents appends a line
// for each event except progress, and RecordedGraph does the same for graph calls except the
// points that extend a curve; those frequent calls only update counters and last values. Lines
// stand in the order of the calls, and nothing is cleared between runs, so a recorder used twice
// holds both.
inline const char* outcomeName(RunOutcome::Kind kind) {
    switch (kind) {
    case RunOutcome::Kind::Completed:
        return "completed";
    case RunOutcome::Kind::Refused:
        return "refused";
    case RunOutcome::Kind::Stopped:
        return "stopped";
    case RunOutcome::Kind::Failed:
        return "failed";
    }
    // Reached only by a value outside the named kinds; without it the function would end with no
    // return value.
    return "?";
}

// Every event but progress, which comes once a block, as one line each;
// progress is counted, and can be answered by a test.
class RecordedEvents : public RunEvents {
  public:
    std::vector<std::string> lines;
    int progressEvents = 0;
    std::int64_t lastPointsDone = 0;
    std::int64_t pointsTotal = 0;
    // May be left empty. It is called after the counters are updated, so a test's handler can
    // already read them.
    std::function<void(std::int64_t done, std::int64_t total)> onProgress;

    void resultLineCleared() override { lines.push_back("result line cleared"); }
    void caption(const std::string& text) override { lines.push_back("caption " + text); }
    void refresh(Refresh what) override {
        lines.push_back(what == Refresh::Everything ? "refresh" : "refresh caption");
    }
    // Only the count is written down; the bank's contents are not compared.
    void bankReplaced(const CapacitorBank&, double valueCount) override {
        // No space is added before the number here or in the similar lines, so expected lines must
        // follow what formatGeneralNumber puts in front.
        lines.push_back("bank of" + formatGeneralNumber(valueCount));
    }
    void commentsReplaced(const std::string& comments) override {
        lines.push_back("comments " + comments);
    }
    void valuesRead(double valueCount) override {
        lines.push_back("values read" + formatGeneralNumber(valueCount));
    }
    void totalCapacitance(double microfarads) override {
        lines.push_back("total" + formatGeneralNumber(microfarads));
    }
    void turningPoint(const TurningPoint& point) override {
        lines.push_back(resultSentence(resultLineFor(point)));
    }
    void progress(std::int64_t done, std::int64_t total) override {
        ++progressEvents;
        lastPointsDone = done;
        pointsTotal = total;
        if (onProgress) {
            onProgress(done, total);
        }
    }
    void message(const std::string& text) override { lines.push_back("message " + text); }
    void graphComments(const std::string& comments) override {
        lines.push_back("graph comments " + comments);
    }
    // An outcome without a message gives "ended completed"; a refused one with the message "no
    // values" gives "ended refused: no values".
    void ended(const RunOutcome& outcome) override {
        std::string line = std::string("ended ") + outcomeName(outcome.kind());
        if (!outcome.message().empty()) {
            line += ": " + outcome.message();
        }
        lines.push_back(line);
    }
};

// The graph calls, the curve's points counted rather than listed.
class RecordedGraph : public GraphOutput {
  public:
    std::vector<std::string> calls;
    // Counts extendCurve calls only: a curve begun and extended three times gives 3, not 4. The
    // count runs on over later curves, while firstFrequency is that of the latest one.
    long curvePoints = 0;
    double firstFrequency = 0;
    double lastFrequency = 0;

    void drawgraphframe(int curveNumber, const std::string& outputFileName) override {
        calls.push_back("frame " + std::to_string(curveNumber) + " " + outputFileName);
    }
    void beginCurve(double frequencyHz, double) override {
        calls.push_back("curve");
        firstFrequency = frequencyHz;
    }
    void extendCurve(double frequencyHz, double) override {
        ++curvePoints;
        lastFrequency = frequencyHz;
    }
    // Records how many resonances were marked, not where: two frequencies give "resonances 2".
    void markResonances(const std::vector<double>& frequenciesHz) override {
        calls.push_back("resonances " + std::to_string(frequenciesHz.size()));
    }
    void drawTargetLine(double impedanceOhms) override {
        calls.push_back("target" + formatGeneralNumber(impedanceOhms));
    }
    void keepCopy() override { calls.push_back("keep copy"); }
    void restoreCopy() override { calls.push_back("restore copy"); }
};

} // namespace bypass
