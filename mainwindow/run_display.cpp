#include "mainwindow/run_display.h"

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

#include <initializer_list>
#include <utility>

namespace bypass {

namespace {

// The value that stands for the selected button of one option group.
template <typename Value>
Value selectedValue(std::initializer_list<std::pair<const QRadioButton*, Value>> group) {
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
    settings.mode = c.option4->isChecked() ? RunMode::ListFile : RunMode::InternalBank;
    settings.requestedValueCount = numberIn(c.text1);
    settings.capsPerValue = numberIn(c.text2);
    settings.resistanceOhms = numberIn(c.text4);
    settings.totalCapacitanceMicrofarads = numberIn(c.text3);
    settings.inputFileName = c.text7->text().toStdString();
    settings.targetLineTicked = c.check1->isChecked();
    settings.targetImpedanceOhms = numberIn(c.text10);
    settings.outputFileName = c.text8->text().toStdString();
    settings.comments = c.text9->toPlainText().toStdString();
    settings.startExponent =
        selectedValue<int>({{c.option11, 5}, {c.option1, 6}, {c.option2, 7}, {c.option5, 8}});
    settings.endExponent =
        selectedValue<int>({{c.option6, 7}, {c.option7, 8}, {c.option8, 9}, {c.option12, 10}});
    settings.stepFraction = selectedValue<double>({{c.option9, 0.0001}, {c.option10, 0.00001}});
    return settings;
}

QString withNewlineBreaks(const std::string& text) {
    QString converted = QString::fromStdString(text);
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

RunDisplay::RunDisplay(QWidget& form1, const Form1Controls& controls, GraphWindow& graph1,
                       GraphDataWindow& form4, RunProgress& progress)
    : form1_(form1), controls_(controls), graph1_(graph1), form4_(form4), progress_(progress) {}

void RunDisplay::resultLineCleared() {
    controls_.text5->setText(QString());
    controls_.text6->setText(QString());
    controls_.label9->show();
    controls_.label10->show();
}

void RunDisplay::caption(const std::string& text) {
    controls_.command1->setText(QString::fromStdString(text));
}

void RunDisplay::refresh(Refresh what) {
    if (what == Refresh::Caption) {
        controls_.command1->repaint();
    } else {
        form1_.repaint();
    }
}

void RunDisplay::commentsReplaced(const std::string& comments) {
    controls_.text9->setPlainText(withNewlineBreaks(comments));
}

// Written as the program writes numbers into fields: the general number form
// without its trailing blank. Writing the count fires its field's rule.
void RunDisplay::valuesRead(double valueCount) {
    controls_.text4->setText(QString::fromStdString(formatGeneralNumber(valueCount)));
}

void RunDisplay::totalCapacitance(double microfarads) {
    controls_.text3->setText(QString::fromStdString(formatGeneralNumber(microfarads)));
}

void RunDisplay::turningPoint(const TurningPoint& point) {
    turningPoints_.push_back(point);
    const ResultLine line = resultLineFor(point);
    controls_.text5->setText(QString::fromStdString(line.kind));
    controls_.text6->setText(QString::fromStdString(line.frequencyMHz));
}

void RunDisplay::progress(std::int64_t pointsDone, std::int64_t pointsTotal) {
    progress_.update(pointsDone, pointsTotal);
}

void RunDisplay::message(const std::string& text) {
    showMessageBox(&form1_, QString::fromStdString(text));
}

void RunDisplay::graphComments(const std::string& comments) {
    form4_.setComments(withNewlineBreaks(comments));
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
    graph1_.show();
    graph1_.repaint();
    form4_.show();
    form4_.repaint();
    form1_.hide();
}

} // namespace bypass
