// Runs started from the main window, and the graph window's commands that
// follow them: Run Another, Clear graph, closing a graph window, End.
#include "tests/mainwindow/form1_fixture.h"

#include "graph/graph_data_window.h"
#include "graph/graph_drawing.h"
#include "graph/graph_window.h"
#include "mainwindow/help_command.h"
#include "mainwindow/run_display.h"
#include "tests/canvas_checks.h"

#include <QAction>

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QRadioButton>

#include <filesystem>

namespace bypass {
namespace {

// Whether every pixel of the canvas is its background colour.
bool blank(const Canvas& canvas) {
    // Ends at the first pixel of another colour, so a drawn canvas is usually recognised early. An
    // image without pixels would count as blank.
    const QImage& image = canvas.image();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != canvas.background()) {
                return false;
            }
        }
    }
    return true;
}

// The program is in one of two states between runs: the main window alone, for entering settings,
// or the two graph windows without it, for showing results. The two expect helpers check all three
// windows, so a test notices one left open as well as one not shown. Tests move between the states
// with start() and the graph window's buttons.
class RunFromWindowTest : public Form1Test {
  public:
    // Two values, one of each, 0.01 ohms, from 1 MHz to 1 GHz: the sweep finds
    // a Min at 5.0329 MHz, a Max at 50.329 MHz and a Min at 503.29 MHz.
    void typeInternalInputs(const std::string& report) {
        // Used once in a test, since the fields keep their text from run to run. Later changes go
        // through clearAndType.
        type("Text1", "2");
        type("Text2", "1");
        type("Text4", "0.01");
        type("Text8", QString::fromStdString(path(report)));
    }
    void start() { click("Command1"); }
    void clickGraphButton(const QString& caption) {
        QPushButton* button = buttonWithCaption(form->graphWindow(), caption);
        // On failure this leaves the helper alone, so the click on a null button is skipped while
        // the calling test goes on.
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QPlainTextEdit* graphComments() { return form->graphDataWindow().findChild<QPlainTextEdit*>(); }
    void expectEnteringSettings() {
        EXPECT_TRUE(form->isVisible());
        EXPECT_FALSE(form->graphWindow().isVisible());
        EXPECT_FALSE(form->graphDataWindow().isVisible());
    }
    void expectShowingResults() {
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(form->graphWindow().isVisible());
        EXPECT_TRUE(form->graphDataWindow().isVisible());
    }
};

TEST_F(RunFromWindowTest, StartWithEmptyFieldsIsRefusedAndLeavesItsProgressCaption) {
    start();
    // Several fields are empty, but the refusal names just R and gives one message.
    EXPECT_EQ(messages, std::vector<std::string>{"Must enter a nonzero value for R"});
    // The refusal leaves the button at "Starting" and the result labels visible with no values
    // beside them. Typing in a field brings the caption back, as the end of the test shows.
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "Starting");
    EXPECT_TRUE(control<QLabel>("Label9")->isVisible());
    EXPECT_TRUE(control<QLabel>("Label10")->isVisible());
    EXPECT_EQ(control<QLabel>("Label9")->text(), "Found a");
    EXPECT_EQ(control<QLabel>("Label10")->text(), "at (MHz)");
    EXPECT_EQ(text("Text5"), "");
    EXPECT_EQ(text("Text6"), "");
    expectEnteringSettings();
    // The number belongs to the next curve to be drawn, so a refused run leaves it at 1.
    EXPECT_EQ(form->runState().curveNumber, 1);

    type("Text4", "1");
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "&Start");
}

TEST_F(RunFromWindowTest, CompletedRunWritesTheReportAndShowsTheGraph) {
    typeInternalInputs("report.txt");
    control<QPlainTextEdit>("Text9")->setPlainText("Core rail\nrev B");
    start();

    // The streamed text is evaluated only when the check fails, which is when messages has a first
    // element.
    EXPECT_TRUE(messages.empty()) << messages.front();
    expectShowingResults();
    // One completed run beeps twice. Later tests rely on this count to tell how many runs
    // finished.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(form->runState().curveNumber, 2);
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "&Start");
    // The result line holds the last turning point of the sweep.
    EXPECT_EQ(text("Text5"), "Min");
    // The sweep passes three turning points, at 5.0329, 50.329 and 503.29 MHz, and the last one
    // found stays in the fields.
    EXPECT_EQ(text("Text6"), "503.29");

    const std::string report = read(path("report.txt"));
    // The box holds plain newlines, while the report must have CR LF throughout this passage,
    // including after the last comment line.
    EXPECT_NE(report.find("\r\nComment:  \r\nCore rail\r\nrev B\r\n\r\nInitial Conditions:"),
              std::string::npos)
        << "the comments' line breaks become the report's CR LF";
    // The report writes a fraction without its leading zero and pads it to a column, so the blanks
    // are part of what is compared.
    EXPECT_NE(report.find("Total Capacitance             =  .101    uF\r\n"), std::string::npos);
    EXPECT_NE(report.find("\r\n503.29                      .0100000      Min"), std::string::npos);
    EXPECT_EQ(graphComments()->toPlainText(), "Core rail\nrev B");
    EXPECT_FALSE(blank(form->graphCanvases().graph));
    EXPECT_FALSE(blank(form->graphCanvases().legend));
}

TEST_F(RunFromWindowTest, RunAnotherBringsBackTheSettingsWithTheEditedComments) {
    typeInternalInputs("first.txt");
    // A choice other than the default, so that the check after the run shows it was kept and not
    // set back.
    click("Option11");
    control<QPlainTextEdit>("Text9")->setPlainText("first run");
    start();
    ASSERT_FALSE(form->isVisible());
    // A deep copy, so nothing drawn on the canvas later can change it.
    const QImage firstCurve = form->graphCanvases().graph.image().copy();

    QPlainTextEdit* comments = graphComments();
    ASSERT_NE(comments, nullptr);
    // The text was set by the program, which leaves the cursor at its start. Without this move the
    // typed keys would land before "first run".
    comments->moveCursor(QTextCursor::End);
    QTest::keyClicks(comments, ", edited");
    clickGraphButton("Run Another");

    expectEnteringSettings();
    // Comments flow both ways: Start carries them to the graph's data window, and Run Another
    // brings the edited text back.
    EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), "first run, edited");
    EXPECT_EQ(text("Text1"), "2");
    EXPECT_EQ(text("Text2"), "1");
    EXPECT_EQ(text("Text4"), "0.01");
    EXPECT_EQ(text("Text8"), QString::fromStdString(path("first.txt")));
    EXPECT_TRUE(control<QRadioButton>("Option11")->isChecked());
    EXPECT_EQ(text("Text5"), "Min");
    EXPECT_EQ(text("Text6"), "503.29");
    EXPECT_EQ(form->graphCanvases().graph.image(), firstCurve) << "the canvases keep their drawing";

    // The next run takes the edited comments and draws over the first curve.
    clearAndType("Text8", QString::fromStdString(path("second.txt")));
    start();
    EXPECT_EQ(form->runState().curveNumber, 3);
    EXPECT_NE(read(path("second.txt")).find("\r\nfirst run, edited\r\n"), std::string::npos);
    // Apart from the report name and the comments the inputs equal those of the first run, and the
    // picture must still change, because a second curve is drawn with its own number.
    EXPECT_NE(form->graphCanvases().graph.image(), firstCurve);
}

TEST_F(RunFromWindowTest, ClearGraphErasesEverythingAndStartsAgainAtCurveOne) {
    typeInternalInputs("report.txt");
    control<QPlainTextEdit>("Text9")->setPlainText("to be cleared");
    start();
    ASSERT_EQ(form->runState().curveNumber, 2);

    clickGraphButton("Clear graph");

    expectEnteringSettings();
    EXPECT_TRUE(blank(form->graphCanvases().graph));
    EXPECT_TRUE(blank(form->graphCanvases().legend));
    // The comments are emptied in both windows. If one kept its text, the next run or return could
    // carry it back to the other.
    EXPECT_EQ(graphComments()->toPlainText(), "");
    EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), "");
    EXPECT_EQ(form->runState().curveNumber, 1);
    EXPECT_EQ(text("Text1"), "2") << "the settings stay";
}

TEST_F(RunFromWindowTest, CtrlZUndoesClearGraphUntilTheNextRun) {
    typeInternalInputs("report.txt");
    control<QPlainTextEdit>("Text9")->setPlainText("kept");
    start();
    // The graph's comments now differ from the main window's, so the checks after the undo show
    // that each window gets back its own text and not a copy of the other's.
    graphComments()->setPlainText("kept, and typed on the graph");
    const QImage graphBefore = form->graphCanvases().graph.image().copy();
    const QImage legendBefore = form->graphCanvases().legend.image().copy();
    const std::vector<DrawnCurve> curvesBefore = form->drawnCurves();
    // Nothing has been cleared yet, so there is nothing to bring back.
    EXPECT_FALSE(form->canUndoClearGraph());

    clickGraphButton("Clear graph");
    ASSERT_TRUE(form->canUndoClearGraph());
    // A shortcut reaches only the active window, so the test waits until the main window is that.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Focus goes to a button because a text field would take Ctrl+Z as its own undo, and the
    // command would not see it.
    control<QWidget>("Command1")->setFocus();
    QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Z));

    expectShowingResults();
    EXPECT_FALSE(form->canUndoClearGraph()) << "once only";
    EXPECT_EQ(form->graphCanvases().graph.image(), graphBefore);
    EXPECT_EQ(form->graphCanvases().legend.image(), legendBefore);
    EXPECT_EQ(form->runState().curveNumber, 2);
    // The sizes are asserted before the first curve is indexed.
    ASSERT_EQ(form->drawnCurves().size(), curvesBefore.size());
    EXPECT_EQ(form->drawnCurves()[0].run.inputs.reportFileName,
              curvesBefore[0].run.inputs.reportFileName);
    EXPECT_EQ(graphComments()->toPlainText(), "kept, and typed on the graph");
    EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), "kept");

    // A run after Clear graph draws anew: there is nothing to undo then.
    clickGraphButton("Clear graph");
    start();
    EXPECT_FALSE(form->canUndoClearGraph());
    // One curve, not two: the cleared curve is gone for good once a new run has drawn.
    EXPECT_EQ(form->drawnCurves().size(), 1u);
}

TEST_F(RunFromWindowTest, ClosingEitherGraphWindowActsLikeRunAnother) {
    typeInternalInputs("report.txt");
    // Both passes use the same form, so the second one also shows that a run can be started after
    // a graph window was closed.
    for (bool closeDataWindow : {false, true}) {
        SCOPED_TRACE(closeDataWindow ? "graph data window" : "graph window");
        start();
        ASSERT_FALSE(form->isVisible());
        graphComments()->setPlainText("kept");
        const QImage drawn = form->graphCanvases().graph.image().copy();

        // The casts give both branches the common type QWidget&, without which the conditional
        // expression would not compile for two window classes.
        QWidget& window = closeDataWindow ? static_cast<QWidget&>(form->graphDataWindow())
                                          : static_cast<QWidget&>(form->graphWindow());
        window.close();

        expectEnteringSettings();
        EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), "kept");
        EXPECT_EQ(graphComments()->toPlainText(), "kept");
        EXPECT_EQ(form->graphCanvases().graph.image(), drawn);
    }
    // Closing a window does not start the count again as Clear graph does: two completed runs take
    // it from 1 to 3.
    EXPECT_EQ(form->runState().curveNumber, 3);
}

TEST_F(RunFromWindowTest, ListFileRunFillsTheFieldsAndDrawsTheTargetLine) {
    // Lines before "startdata" are comments. The rows after it come with and without extra
    // columns, and the blank line between them is not counted as a row.
    const std::string list = write("bank.txt", "Decoupling for U7\r\nrev B\r\nstartdata\r\n"
                                               "4, 0.1, 1.5, 0.05,0603, X7R\r\n\r\n"
                                               "2, 10, 2.5, 0.01\r\n"
                                               "1,0.001,0.8,0.2,NP0 0402\r\n");
    click("Option4");
    type("Text7", QString::fromStdString(list));
    type("Text8", QString::fromStdString(path("report.txt")));
    click("Check1");
    type("Text10", "0.1");
    start();

    EXPECT_TRUE(messages.empty()) << messages.front();
    expectShowingResults();
    EXPECT_EQ(text("Text4"), " 3");
    // Count times capacitance, summed over the rows: 4 x 0.1 + 2 x 10 + 1 x 0.001 = 20.401. The
    // field above holds the number of rows, and both have a blank in front.
    EXPECT_EQ(text("Text3"), " 20.401");
    // The list's comment lines, without the file's carriage returns.
    EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), "Decoupling for U7\nrev B\n");
    EXPECT_EQ(graphComments()->toPlainText(), "Decoupling for U7\nrev B\n");
    // The target of 0.1 must show as a black line over more than 95 % of its row, which a curve
    // merely crossing that row would not reach.
    EXPECT_GT(rowShare(form->graphCanvases(), 0.1, QColor(0, 0, 0)), 0.95);
}

// One text for the ticked target field and the refusal expected for it. The name becomes part of
// the test's name.
struct TargetTextCase {
    const char* name;
    const char* target;
    const char* message; // empty: the run goes ahead
};

class TargetTextAtStart : public RunFromWindowTest,
                          public testing::WithParamInterface<TargetTextCase> {};

// A ticked target that is no number is refused before the report is made; one
// that begins with a number, or is empty, runs as the field has always read.
TEST_P(TargetTextAtStart, IsRefusedOnlyWhenItHoldsNoNumber) {
    const TargetTextCase& c = GetParam();
    const std::string list = write("bank.txt", "startdata\r\n2, 10, 2.5, 0.01\r\n");
    click("Option4");
    type("Text7", QString::fromStdString(list));
    type("Text8", QString::fromStdString(path("report.txt")));
    click("Check1");
    type("Text10", QString::fromLatin1(c.target));
    start();
    // Tests the first character, so an empty message selects the branch for runs that go ahead.
    if (*c.message == 0) {
        EXPECT_TRUE(messages.empty()) << messages.front();
        EXPECT_TRUE(std::filesystem::exists(path("report.txt")));
        expectShowingResults();
        return;
    }
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    // The target is looked at before the report file is opened, so a refusal leaves no file
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path("report.txt")));
    EXPECT_EQ(form->runState().curveNumber, 1);
    // Unlike the refusal for a missing R, this one puts the button's caption back to "&Start".
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "&Start");
    expectEnteringSettings();
}

// A point or a sign alone is not enough to count as a number. "0.1 ohm" passes because it begins
// with one, and an empty field passes although the box is ticked.
INSTANTIATE_TEST_SUITE_P(
    Table, TargetTextAtStart,
    testing::Values(TargetTextCase{"Letters", "abc",
                                   "The target impedance \"abc\" is not a number"},
                    TargetTextCase{"Point", ".", "The target impedance \".\" is not a number"},
                    TargetTextCase{"Sign", "-x", "The target impedance \"-x\" is not a number"},
                    TargetTextCase{"Number", "0.1", ""},
                    TargetTextCase{"NumberWithUnit", "0.1 ohm", ""},
                    TargetTextCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<TargetTextCase>& info) { return info.param.name; });

TEST_F(RunFromWindowTest, CommentsTravelWithCrLfInTheRunsAndNewlinesInTheBox) {
    // A CR LF pair becomes one newline and not two, a lone CR becomes one as well, and a newline
    // already there stays.
    EXPECT_EQ(withNewlineBreaks("one\r\ntwo\rthree\n"), "one\ntwo\nthree\n");
    control<QPlainTextEdit>("Text9")->setPlainText("one\ntwo\n");
    EXPECT_EQ(form->currentSettings().comments, "one\ntwo\n");
}

TEST_F(RunFromWindowTest, EndOnEitherWindowOrClosingTheMainWindowEndsTheProgram) {
    // Ending the program here means ending the event loop. The form object lives on, so one test
    // can go through all three ways in turn.
    expectEventLoopEndsAfter([this] { click("Command2"); });
    expectEventLoopEndsAfter([this] { form->close(); });

    typeInternalInputs("report.txt");
    start();
    ASSERT_TRUE(form->graphWindow().isVisible());
    expectEventLoopEndsAfter([this] { clickGraphButton("End"); });
    EXPECT_TRUE(messages.empty());
}

TEST_F(RunFromWindowTest, LongRunShowsItsProgressHoldsInputBackAndStopsOnEscape) {
    // 500 values over five decades at the fine step: long enough to be
    // stopped half way on any machine.
    type("Text1", "500");
    type("Text2", "1");
    type("Text4", "0.01");
    type("Text8", QString::fromStdString(path("report.txt")));
    click("Option11");
    click("Option12");
    click("Option10");
    // An existing report with known text shows at the end whether a stopped run touched it.
    write("report.txt", "earlier report");
    // Without a delay the progress display is there from the beginning, so the single look taken
    // by the timer below can find it.
    form->setProgressDelay(0);
    auto* progress = control<QProgressBar>("RunProgress");
    ASSERT_FALSE(progress->isVisible());

    bool sawProgress = false;
    QString captionDuringRun;
    // The timer is set before start() but fires inside it, when the run lets the event loop turn.
    // The local variables it fills by reference are still alive then, since start() returns only
    // after the run.
    QTimer::singleShot(0, form.get(), [&] {
        // The conditions are gathered in one flag because they have to hold at the same moment,
        // while the run is still going.
        sawProgress = progress->isVisible() && progress->value() > 0 &&
                      progress->text().endsWith(QStringLiteral(" %")) &&
                      control<QLabel>("RunStopHint")->isVisible() &&
                      control<QLabel>("RunStopHint")->text() == "Esc stops the run";
        captionDuringRun = control<QPushButton>("Command1")->text();
        // Input during the run is held back...
        QTest::mouseClick(control<QRadioButton>("Option4"), Qt::LeftButton);
        // Neither this key nor the click before it may take effect, not even after the run: the
        // checks below still find Option3 chosen and "500" in the field.
        QTest::keyClicks(box("Text1"), "9");
        // ...except Escape, which stops it.
        QTest::keyClick(form.get(), Qt::Key_Escape);
    });
    start();

    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(captionDuringRun, "Running");
    // Stopping is the user's wish and no error, so there is no message.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "&Start");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(control<QRadioButton>("Option3")->isChecked());
    EXPECT_EQ(text("Text1"), "500");
    // A stopped run leaves no trace: the curve number, the earlier report and both canvases are as
    // before, and there is no beep.
    EXPECT_EQ(form->runState().curveNumber, 1);
    EXPECT_EQ(read(path("report.txt")), "earlier report");
    EXPECT_TRUE(blank(form->graphCanvases().graph));
    EXPECT_TRUE(blank(form->graphCanvases().legend));
    expectEnteringSettings();
    EXPECT_EQ(beeps, 0);
}

TEST_F(RunFromWindowTest, AReportThatCannotBeWrittenLeavesTheGraphAsItWas) {
    typeInternalInputs("first.txt");
    start();
    ASSERT_EQ(form->runState().curveNumber, 2);
    clickGraphButton("Run Another");
    // The first run's drawing is saved for comparison, as a blank canvas could not show that an
    // existing graph survives the failure.
    const QImage graphBefore = form->graphCanvases().graph.image().copy();
    const QImage legendBefore = form->graphCanvases().legend.image().copy();

    // A run long enough for the event loop to turn while it sweeps; its
    // report's folder goes away meanwhile, so the report cannot be put in place.
    clearAndType("Text1", "500");
    click("Option11");
    click("Option12");
    // The folder exists when the run starts, so the failure comes at the end, when the report is
    // put in place, and not at Start.
    std::filesystem::create_directory(folder / "out");
    const std::string report = path("out/report.txt");
    clearAndType("Text8", QString::fromStdString(report));
    // Fires during the sweep, when the run first lets the event loop turn.
    QTimer::singleShot(0, form.get(), [&] { std::filesystem::remove_all(folder / "out"); });
    start();

    // The message joins the full path with the system's own reason for the failure.
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot write report file \"" + report +
                                                 "\": No such file or directory"});
    expectEnteringSettings();
    // The number stays where the first run left it, so the next curve takes the place this one
    // would have had.
    EXPECT_EQ(form->runState().curveNumber, 2);
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "&Start");
    EXPECT_EQ(beeps, 2) << "only the first run completed";
    EXPECT_TRUE(form->graphCanvases().graph.image() == graphBefore) << "no half-drawn curve";
    EXPECT_TRUE(form->graphCanvases().legend.image() == legendBefore) << "no legend row";
}

TEST_F(RunFromWindowTest, MessageBoxThatOpensDuringARunTakesItsAnswer) {
    // Help just before Start: its viewer fails while the run goes on, and the
    // page is gone by then, which a message box says.
    const std::string page = write("kelvohelp.html", "<html><body>help</body></html>");
    openHelp(form.get(), QString::fromStdString(page));
    // The fixture collects the failure callbacks of started viewers. The test needs exactly one,
    // which it calls later by index.
    ASSERT_EQ(viewerFailures.size(), 1u);
    std::filesystem::remove(page);
    // Without a handler a real box opens, with an event loop of its own nested inside the run. Its
    // text therefore has to be read from the widget and not from messages.
    setMessageBoxHandler({}); // the real modal box
    type("Text1", "500");
    type("Text2", "1");
    type("Text4", "0.01");
    type("Text8", QString::fromStdString(path("report.txt")));
    click("Option11");
    click("Option12");
    click("Option10");

    QString boxText;
    bool closedByEnter = false;
    QTimer::singleShot(0, form.get(), [&] {
        // Answered from within the box's own event loop.
        QTimer::singleShot(50, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no box on screen nothing is pressed and the run goes on to its end. The flag
            // stays false, so the test fails instead of hanging.
            if (box == nullptr) {
                return;
            }
            boxText = box->text();
            // The key goes to the widget holding the focus, as from a real keyboard, or to the box
            // itself if none has it.
            QWidget* focused = box->focusWidget();
            QTest::keyClick(focused != nullptr ? focused : box, Qt::Key_Return);
            // If the run's holding back of input also caught keys meant for the box, the box would
            // still be open here.
            closedByEnter = QApplication::activeModalWidget() == nullptr;
            if (!closedByEnter) {
                box->hide(); // past any filter, so that the test ends
            }
            QTest::keyClick(form.get(), Qt::Key_Escape); // and the run is stopped
        });
        // Reports the viewer's failure in the middle of the run. The page was removed above, which
        // leads to the message box.
        viewerFailures[0](QStringLiteral("\"xdg-open\" ended with exit code 3"));
    });
    start();

    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(boxText.startsWith(QStringLiteral("Cannot open the help file")))
        << boxText.toStdString();
    // A completed run would have moved the number to 2, so 1 shows that the run was stopped.
    EXPECT_EQ(form->runState().curveNumber, 1) << "Escape still stops the run afterwards";
    expectEnteringSettings();
}

} // namespace
} // namespace bypass
