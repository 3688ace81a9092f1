// What the windows do with the curves of completed runs: the session's record
// of them, compliance and analysis in the graph data window, Save Curve and
// the readout in the graph window; and the main window's helpers for a bank's
// inputs: Target from rail.
#include "tests/mainwindow/form1_fixture.h"

#include "engine/results/curve_export.h"
#include "graph/canvas_view.h"
#include "graph/curve_reports.h"
#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "graph/text_report_dialog.h"
#include "tests/graph/modal_dialog.h"
#include "tests/ui_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>

#include <cmath>

namespace bypass {
namespace {

using print_test::answerNextModalDialog;

// Drives the windows as a user would, by clicks and typing into controls found by name. A run
// begins with Command1 in the main window, and the record it leaves is read from
// form->drawnCurves().
class CurvesFromWindowTest : public Form1Test {
  public:
    // Two values, one of each, 0.01 ohms, from 1 MHz to 1 GHz.
    void runInternal(const std::string& report) {
        clearAndType("Text1", "2");
        clearAndType("Text2", "1");
        clearAndType("Text4", "0.01");
        clearAndType("Text8", QString::fromStdString(path(report)));
        click("Command1");
    }
    // One list entry, 4 x (0.1 uF, 1.5 nH, 0.05 ohm), against a target
    // between its minimum and its |Z| at the range's ends.
    void runListWithTarget(const std::string& report, const char* target) {
        // The target has to lie above the bank's minimum of about 0.05 / 4 = 0.0125 ohm for part
        // of the range to meet it.
        const std::string list =
            write("bank.txt", "Bank\r\nstartdata\r\n4, 0.1, 1.5, 0.05, X7R\r\n");
        click("Option4");
        clearAndType("Text7", QString::fromStdString(list));
        clearAndType("Text8", QString::fromStdString(path(report)));
        // A click toggles Check1, and it stays on through Run Another, so this helper expects it
        // to be off when called.
        click("Check1");
        clearAndType("Text10", QString::fromLatin1(target));
        click("Command1");
    }
    // Goes back to the main window for the next run; the curves drawn so far stay recorded.
    void runAnother() {
        QTest::mouseClick(buttonWithCaption(form->graphWindow(), "Run Another"), Qt::LeftButton);
    }
    QPushButton* graphButton(const char* name) {
        return form->graphWindow().findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // This Command1 belongs to the graph data window and is not the button of that name that
    // starts a run in the main window.
    QPushButton* analysisButton() {
        return form->graphDataWindow().findChild<QPushButton*>(QStringLiteral("Command1"));
    }
};

TEST_F(CurvesFromWindowTest, EachCompletedRunIsRecordedWithItsTargetUntilClearGraph) {
    runListWithTarget("first.txt", "0.02");
    ASSERT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    const DrawnCurve& first = form->drawnCurves()[0];
    EXPECT_EQ(first.colourName, "Black");
    EXPECT_EQ(first.run.inputs.reportFileName, path("first.txt"));
    // Four equal capacitors on one line of the list are one value.
    EXPECT_EQ(first.run.valueCount, 1);
    ASSERT_FALSE(first.run.turningPoints.empty());
    // The Min at the capacitor's self-resonance.
    EXPECT_EQ(first.run.turningPoints.back().kind, TurnKind::Min);
    // The four in parallel have a quarter of the inductance and four times the capacitance, so the
    // product and the resonance are those of one part: 1 / (2 pi sqrt(1.5e-9 x 1e-7)) is about
    // 13.0 MHz.
    EXPECT_NEAR(first.run.turningPoints.back().frequencyMHz,
                1.0 / (2 * pi * std::sqrt(1.5e-9 * 1e-7)) / 1e6, 0.01);
    ASSERT_TRUE(first.run.compliance.has_value());
    EXPECT_EQ(first.run.compliance->targetOhms, 0.02);
    // |Z| falls below 0.02 ohm only around the resonance, which leaves one stretch above the
    // target on either side.
    ASSERT_EQ(first.run.compliance->bands.size(), 2u); // below and above the resonance
    const QString compliance = form->graphDataWindow().complianceText();
    // The window shows the summary without its final line end, so one is added for the comparison.
    EXPECT_EQ(compliance.toStdString() + "\n", complianceSummary(form->drawnCurves()));
    EXPECT_TRUE(compliance.startsWith(QStringLiteral("Black (first.txt): Exceeds the target")));

    // An internal run has no target (its target field is hidden), even with
    // Text10 filled.
    runAnother();
    // Back to an internal run; Text10 still holds 0.02 from the first run and must not be taken as
    // this run's target.
    click("Option3");
    runInternal("second.txt");
    ASSERT_EQ(form->drawnCurves().size(), 2u);
    EXPECT_EQ(form->drawnCurves()[1].colourName, "Red");
    EXPECT_FALSE(form->drawnCurves()[1].run.compliance.has_value());
    // A curve without a target adds no line, so the text is still the first run's alone.
    EXPECT_EQ(form->graphDataWindow().complianceText(), compliance);

    QTest::mouseClick(buttonWithCaption(form->graphWindow(), "Clear graph"), Qt::LeftButton);
    EXPECT_TRUE(form->drawnCurves().empty());
    EXPECT_EQ(form->graphDataWindow().complianceText(), QString());
    // With no curve left there is nothing to save or analyse, so both buttons go off along with
    // the record.
    EXPECT_FALSE(graphButton("Command6")->isEnabled());
    EXPECT_FALSE(analysisButton()->isEnabled());
}

// Save Curve with a question about which curve: a modal box nobody expected
// fails the test within a second.
class SaveCurveChoiceTest : public CurvesFromWindowTest {
  public:
    // Runs internal runs, one curve each, from the graph window back to the
    // main window between them.
    void drawCurves(int count) {
        for (int i = 1; i <= count; ++i) {
            // The first run starts from the main window, so there is no graph window to come back
            // from yet.
            if (i > 1) {
                runAnother();
            }
            // A different number of each value, so each curve is its own.
            clearAndType("Text1", "2");
            clearAndType("Text2", QString::number(i));
            clearAndType("Text4", "0.01");
            clearAndType("Text8", QString::fromStdString(path("run" + std::to_string(i) + ".txt")));
            click("Command1");
        }
        // A failed assert here ends only this helper and not the test that called it.
        ASSERT_EQ(form->drawnCurves().size(), static_cast<std::size_t>(count));
    }
    // Answers the question with the curve at index (none: Cancel), once it
    // has been checked to list every curve with the last one chosen.
    void answerWhichCurve(std::optional<int> index) {
        // Has to be called before saveCurve, whose click does not return while the question is
        // open. The index is captured by value because the answer runs after this function has
        // returned.
        answerNextModalDialog([this, index](QDialog& dialog) {
            asked = true;
            auto* list = dialog.findChild<QComboBox*>(QStringLiteral("curveChoiceList"));
            ASSERT_NE(list, nullptr);
            shownChoices.clear();
            for (int i = 0; i < list->count(); ++i) {
                shownChoices.push_back(list->itemText(i));
            }
            // Read before the choice is changed below, so it holds what the dialog itself
            // proposed.
            proposed = list->currentIndex();
            if (!index) {
                dialog.reject();
                return;
            }
            list->setCurrentIndex(*index);
            dialog.accept();
        });
    }
    void saveCurve() { QTest::mouseClick(graphButton("Command6"), Qt::LeftButton); }
    // Exports the recorded run directly, so that the saved file can be compared byte for byte. The
    // curve counts from 0 in the order drawn.
    std::string expectedBytes(std::size_t curve, const std::string& file) {
        const CurveExportBytes expected =
            curveExportBytes(form->drawnCurves()[curve].run, path(file), "");
        EXPECT_EQ(expected.error, "");
        return expected.bytes;
    }

    FastModalWatchdog fastWatchdog{500};
    bool asked = false;
    QStringList shownChoices;
    // Stays -1 if no question is answered, which cannot be taken for a proposed curve.
    int proposed = -1;
};

TEST_F(SaveCurveChoiceTest, TheOnlyCurveIsSavedWithoutAsking) {
    drawCurves(1);
    // Queued before the click, as the file dialog is answered from this list while saveCurve is
    // still running.
    dialogAnswers.push_back(QString::fromStdString(path("only.csv")));
    saveCurve();
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(read(path("only.csv")), expectedBytes(0, "only.csv"));
}

TEST_F(SaveCurveChoiceTest, SaveCurveWritesTheLastRunsCurveByDefault) {
    drawCurves(2);
    // The index counts from 0 while the shown list counts from 1, so this is "2. Red (run2.txt)".
    answerWhichCurve(1);
    dialogAnswers.push_back(QString::fromStdString(path("second.csv")));
    saveCurve();

    EXPECT_TRUE(asked);
    EXPECT_EQ(shownChoices, (QStringList{"1. Black (run1.txt)", "2. Red (run2.txt)"}));
    EXPECT_EQ(proposed, 1) << "the last curve drawn";
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(read(path("second.csv")), expectedBytes(1, "second.csv"));
    // The proposed name is the chosen run's report with csv for its extension, run2.txt giving
    // run2.csv.
    EXPECT_EQ(dialogRequests.back().proposedPath.toStdString(), path("run2.csv"));
}

TEST_F(SaveCurveChoiceTest, AnEarlierCurveChosenIsTheOneSaved) {
    drawCurves(3);
    answerWhichCurve(0);
    dialogAnswers.push_back(QString::fromStdString(path("first.csv")));
    saveCurve();

    EXPECT_EQ(shownChoices.size(), 3);
    EXPECT_EQ(proposed, 2);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(read(path("first.csv")), expectedBytes(0, "first.csv"));
    EXPECT_NE(expectedBytes(0, "first.csv"), expectedBytes(2, "first.csv"))
        << "the curves differ, so the file tells which was saved";
    // The proposal follows the curve chosen, not the last one drawn, which would have given
    // run3.csv.
    EXPECT_EQ(dialogRequests.back().proposedPath.toStdString(), path("run1.csv"));
}

TEST_F(SaveCurveChoiceTest, CancellingTheQuestionAsksForNoFileAndWritesNothing) {
    drawCurves(2);
    answerWhichCurve(std::nullopt);
    saveCurve();
    // Without this the empty lists below would also pass if nothing had happened at all.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(dialogRequests.empty());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(CurvesFromWindowTest, TheReadoutNamesTheRunsCurveAndAClickCopiesIt) {
    runInternal("first.txt");
    // The window has to be on the screen before mouse moves are sent to its view.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form->graphWindow()));
    auto* view = form->graphWindow().findChild<CanvasView*>();
    ASSERT_NE(view, nullptr);
    const QPoint at = view->rect().center();
    QTest::mouseMove(view, at);
    const QString line = form->graphWindow().readoutLine();
    EXPECT_TRUE(line.startsWith(QStringLiteral("f = "))) << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral(" | Black (first.txt): |Z| = ")))
        << line.toStdString();
    // Clicks the point the mouse already rests on, so the line copied is the one read above.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line);
}

TEST_F(CurvesFromWindowTest, AnalysisShowsTheAnalysisOfTheSessionsCurves) {
    runInternal("first.txt");
    ASSERT_TRUE(analysisButton()->isEnabled());
    QTest::mouseClick(analysisButton(), Qt::LeftButton);
    TextReportDialog* window = form->graphDataWindow().analysisWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->text().toStdString(), curvesAnalysisText(form->drawnCurves()));
    EXPECT_TRUE(window->text().startsWith(QStringLiteral("Black (first.txt)\n")));
    EXPECT_TRUE(window->isVisible());
    // It goes with the graph windows.
    const QPointer<TextReportDialog> shown = window;
    runAnother();
    // Carries out the pending deletion here, since no event loop runs to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
}

TEST_F(CurvesFromWindowTest, TargetFromRailIsShownWithTheTargetFieldAndFillsIt) {
    QPushButton* rail = control<QPushButton>("Command5");
    EXPECT_FALSE(rail->isVisible());
    // The target field and this button need both Option4 and Check1; the end of the test takes
    // away each in turn and sees them hide.
    click("Option4");
    click("Check1");
    EXPECT_TRUE(rail->isVisible());
    EXPECT_TRUE(box("Text10")->isVisible());
    // Beside the field, clear of the controls around it.
    for (const char* name : {"Text10", "Command4", "Frame3", "Frame1"}) {
        EXPECT_FALSE(rail->geometry().intersects(control<QWidget>(name)->geometry())) << name;
    }
    // The caption must fit the button's width or it would be cut off.
    EXPECT_LE(rail->fontMetrics().horizontalAdvance(rail->text()), rail->width());

    answerNextModalDialog([](QDialog& dialog) {
        const std::pair<const char*, const char*> fields[] = {
            {"supplyVolts", "1.8"}, {"ripplePercent", "3"}, {"stepAmps", "5"}};
        for (const auto& [name, value] : fields) {
            auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_NE(field, nullptr) << name;
            QTest::keyClicks(field, QString::fromLatin1(value));
        }
        dialog.accept();
    });
    click("Command5");
    // 3 % of 1.8 V is 0.054 V, and over 5 A that allows 0.0108 ohm.
    EXPECT_EQ(text("Text10"), "0.0108");

    // Cancelled, the field keeps its text.
    answerNextModalDialog([](QDialog& dialog) { dialog.reject(); });
    click("Command5");
    EXPECT_EQ(text("Text10"), "0.0108");

    click("Check1");
    EXPECT_FALSE(rail->isVisible());
    // Ticked again first, so that the hiding that follows is due to Option3 alone.
    click("Check1");
    click("Option3");
    EXPECT_FALSE(rail->isVisible());
    EXPECT_FALSE(box("Text10")->isVisible());
}

// A run whose target is the rail's keeps the rail (the Step Response
// window's allowed ripple); one whose target was typed over does not.
TEST_F(CurvesFromWindowTest, ARunAgainstTheRailsTargetKeepsTheRail) {
    click("Option4");
    click("Check1");
    answerNextModalDialog([](QDialog& dialog) {
        const std::pair<const char*, const char*> fields[] = {
            {"supplyVolts", "1.8"}, {"ripplePercent", "3"}, {"stepAmps", "5"}};
        for (const auto& [name, value] : fields) {
            QTest::keyClicks(dialog.findChild<QLineEdit*>(QString::fromLatin1(name)),
                             QString::fromLatin1(value));
        }
        dialog.accept();
    });
    click("Command5");
    // Asserted before the run, because the rail is kept only for a run against the very target it
    // gave.
    ASSERT_EQ(text("Text10"), "0.0108");
    const std::string list = write("bank.txt", "Bank\r\nstartdata\r\n4, 0.1, 1.5, 0.05, X7R\r\n");
    clearAndType("Text7", QString::fromStdString(list));
    clearAndType("Text8", QString::fromStdString(path("rail.txt")));
    click("Command1");
    ASSERT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    ASSERT_TRUE(form->drawnCurves()[0].rail.has_value());
    // The typed decimals parse to the same doubles as these literals, so exact comparison holds.
    EXPECT_EQ(form->drawnCurves()[0].rail->supplyVolts, 1.8);
    EXPECT_EQ(form->drawnCurves()[0].rail->ripplePercent, 3);
    EXPECT_EQ(form->drawnCurves()[0].rail->stepAmps, 5);

    runAnother();
    // Typing over the field parts the target from the rail, though the rail was entered earlier in
    // the same session. Check1 is still on, so it is not clicked again.
    clearAndType("Text10", "0.02");
    clearAndType("Text8", QString::fromStdString(path("typed.txt")));
    click("Command1");
    ASSERT_EQ(form->drawnCurves().size(), 2u);
    EXPECT_FALSE(form->drawnCurves()[1].rail.has_value());
}

} // namespace
} // namespace bypass
