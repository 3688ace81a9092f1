/*
 * Reads a run's settings from the main window's controls and shows the run's events on them as
 * they arrive. Before a run, settingsFromControls gathers the fields and options, and
 * targetFieldProblem tells whether the target text can be used. During it, the RunDisplay methods
 * write to fields, repaint and pass progress on, while turning points and net warnings pile up in
 * the object. These lists are not emptied when a run ends, so clearTurningPoints must be called
 * between runs.
 */
#include "mainwindow/run_display.h"

#include "engine/analysis/target_compliance.h"
#include "engine/numbers/number_format.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "mainwindow/run_progress.h"
#include "platform/beep.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cctype>
#include <initializer_list>
#include <utility>

namespace bypass {

namespace {

// The value that stands for the selected button of one option group.
template <typename Value>
Value selectedValue(std::initializer_list<std::pair<const QRadioButton*, Value>> group) {
    // The first selected button in the order given decides.
    for (const auto& [button, value] : group) {
        if (button->isChecked()) {
            return value;
        }
    }
    return group.begin()->second; // one button is always selected
}

double numberIn(const QLineEdit* box) {
    return readFieldNumber(box->text().toStdString());
}

} // namespace

RunSettings settingsFromControls(const Form1Controls& c) {
    RunSettings settings;
    // Fields are read whatever the mode, so a setting that belongs to the other mode is filled in
    // too, and the mode tells which ones count.
    settings.mode = c.valuesFromFileOption->isChecked() ? RunMode::ListFile : RunMode::InternalBank;
    settings.requestedValueCount = numberIn(c.valueCountField);
    settings.capsPerValue = numberIn(c.capsPerValueField);
    settings.resistanceOhms = numberIn(c.resistanceField);
    settings.totalCapacitanceMicrofarads = numberIn(c.totalCapacitanceField);
    settings.inputFileName = c.inputFileField->text().toStdString();
    settings.targetLineTicked = c.targetLineBox->isChecked();
    settings.targetImpedanceOhms = numberIn(c.targetField);
    settings.outputFileName = c.outputFileField->text().toStdString();
    settings.comments = c.commentsField->toPlainText().toStdString();
    settings.startExponent = selectedValue<int>({{c.start1e5Option, 5},
                                                 {c.start1e6Option, 6},
                                                 {c.start1e7Option, 7},
                                                 {c.start1e8Option, 8}});
    settings.endExponent = selectedValue<int>(
        {{c.end1e7Option, 7}, {c.end1e8Option, 8}, {c.end1e9Option, 9}, {c.end1e10Option, 10}});
    // The fractions are the percentages divided by 100: a step of 0.01 % is 0.0001 and one of
    // 0.001 % is 0.00001.
    settings.stepFraction = selectedValue<double>(
        {{c.stepHundredthPercentOption, 0.0001}, {c.stepThousandthPercentOption, 0.00001}});
    return settings;
}

std::string targetFieldProblem(const Form1Controls& c) {
    // The target is checked only in file mode with the box ticked; otherwise its text, however
    // odd, does not hold up Start.
    if (!c.valuesFromFileOption->isChecked() || !c.targetLineBox->isChecked()) {
        return {};
    }
    const std::string text = c.targetField->text().toStdString();
    // Read as every field is, with blanks ignored where they stand: the
    // number must begin the text, as "0.1 ohm" does.
    std::string packed;
    for (const char ch : text) {
        if (ch != ' ' && ch != '\t' && ch != '\n') {
            packed += ch;
        }
    }
    if (packed.empty()) {
        return {};
    }
    // One leading sign is stepped over. For "- .5" the packed text is "-.5", so the search for a
    // digit starts at index 1.
    size_t at = packed[0] == '+' || packed[0] == '-' ? 1 : 0;
    const auto isDigit = [&](size_t i) {
        // The bound is tested first, so looking past the end is simply no digit. The cast matters
        // because isdigit is undefined for negative values, which bytes of non-ASCII text can be
        // where char is signed.
        return i < packed.size() && std::isdigit(static_cast<unsigned char>(packed[i]));
    };
    // A digit, or a point with a digit straight after it, is enough, and what follows is not
    // looked at: "0.1 ohm" and "-.5" pass, while "abc", "-" and "." go on to the parser.
    if (isDigit(at) || (at < packed.size() && packed[at] == '.' && isDigit(at + 1))) {
        return {};
    }
    // The parser gets the text as typed, blanks included, and its error is handed on unchanged; if
    // it reports none, the result is empty and the target counts as usable.
    return parseTargetImpedance(text).error;
}

QString withNewlineBreaks(const std::string& text) {
    QString converted = QString::fromStdString(text);
    // Pairs go first: replacing single returns before them would turn each CR LF into two line
    // breaks. "a\r\nb\rc" becomes three lines.
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

RunDisplay::RunDisplay(QWidget& mainWindow, const Form1Controls& controls, GraphWindow& graphWindow,
                       GraphDataWindow& graphDataWindow, RunProgress& progress)
    : mainWindow_(mainWindow), controls_(controls), graphWindow_(graphWindow),
      graphDataWindow_(graphDataWindow), progress_(progress) {}

void RunDisplay::resultLineCleared() {
    controls_.foundKindField->setText(QString());
    controls_.foundFrequencyField->setText(QString());
    controls_.foundLabel->show();
    controls_.foundAtLabel->show();
}

void RunDisplay::caption(const std::string& text) {
    // "Start" again with its mnemonic; a progress caption has none.
    QString shown = QString::fromStdString(text);
    // A lone ampersand in a button's text would be taken for a mnemonic and vanish, so it is
    // doubled to show as itself.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    controls_.startButton->setText(shown == QLatin1String("Start") ? QStringLiteral("&Start")
                                                                   : shown);
}

void RunDisplay::refresh(Refresh what) {
    if (what == Refresh::Caption) {
        controls_.startButton->repaint();
    } else {
        // repaint() draws before it returns, so the change is visible even while the run keeps the
        // event loop from turning.
        mainWindow_.repaint();
    }
}

void RunDisplay::commentsReplaced(const std::string& comments) {
    controls_.commentsField->setPlainText(withNewlineBreaks(comments));
}

// Written as the program writes numbers into fields: the general number form
// without its trailing blank. Writing the count fires its field's rule.
void RunDisplay::valuesRead(double valueCount) {
    // In file mode this field holds the number of values read, not a resistance.
    controls_.resistanceField->setText(QString::fromStdString(formatGeneralNumber(valueCount)));
}

void RunDisplay::totalCapacitance(double microfarads) {
    controls_.totalCapacitanceField->setText(
        QString::fromStdString(formatGeneralNumber(microfarads)));
}

void RunDisplay::turningPoint(const TurningPoint& point) {
    // The list keeps each point in order of arrival, while the two fields below show only the
    // latest.
    turningPoints_.push_back(point);
    const ResultLine line = resultLineFor(point);
    controls_.foundKindField->setText(QString::fromStdString(line.kind));
    controls_.foundFrequencyField->setText(QString::fromStdString(line.frequencyMHz));
}

void RunDisplay::progress(std::int64_t pointsDone, std::int64_t pointsTotal) {
    progress_.update(pointsDone, pointsTotal);
}

void RunDisplay::message(const std::string& text) {
    showMessageBox(&mainWindow_, QString::fromStdString(text));
}

void RunDisplay::graphComments(const std::string& comments) {
    graphDataWindow_.setComments(withNewlineBreaks(comments));
}

void RunDisplay::ended(const RunOutcome& outcome) {
    switch (outcome.kind()) {
    case RunOutcome::Kind::Refused:
    case RunOutcome::Kind::Failed:
        message(outcome.message());
        break;
    case RunOutcome::Kind::Completed:
        soundBeep();
        soundBeep();
        showGraph();
        break;
    case RunOutcome::Kind::Stopped:
        break; // the user asked for it: nothing to say
    }
}

// The graph window and the graph data window take the main window's place.
void RunDisplay::showGraph() {
    // Both graph windows are shown and drawn before the main window is hidden, so there is no
    // moment with none of the three on screen.
    graphWindow_.show();
    graphWindow_.repaint();
    graphDataWindow_.show();
    graphDataWindow_.repaint();
    mainWindow_.hide();
}

} // namespace bypass
