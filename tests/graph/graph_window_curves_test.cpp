// The graph windows with the curves drawn this session: Save Curve, the
// readout line under the plot, the compliance box and the Analysis window.
#include "engine/results/curve_export.h"
#include "graph/canvas_view.h"
#include "graph/curve_reports.h"
#include "graph/graph_data_window.h"
#include "graph/graph_readout.h"
#include "graph/graph_window.h"
#include "graph/text_report_dialog.h"
#include "graph/window_twips.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "tests/graph/drawn_curves.h"
#include "tests/graph/modal_dialog.h"
#include "tests/scratch_folder.h"
#include "tests/ui_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolTip>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace bypass {
namespace {

namespace fs = std::filesystem;

// Both windows on one pair of canvases, with the session's curves, the file
// dialog answered with `answer` and every message kept.
class GraphWindowCurves : public OffscreenUiTest {
  protected:
    void SetUp() override {
        OffscreenUiTest::SetUp();
        folder = makeScratchFolder("graph_curves");
        // Both handlers are replaced for the whole program, so the old ones are kept for TearDown
        // to put back. The lambda reads `answer` when the dialog is asked for, which lets a test
        // change it between two clicks.
        previousDialog = setFileDialogHandler(
            [this](QWidget*, const FileDialogRequest& request) -> std::optional<QString> {
                requests.push_back(request);
                return answer;
            });
        // Keeps the text and returns at once, so a message never waits for someone to close it.
        previousMessage = setMessageBoxHandler(
            [this](QWidget*, const QString& text) { messages.push_back(text); });
    }
    void TearDown() override {
        // The handlers hold a pointer to this fixture; one left installed would be called after
        // the fixture is gone.
        setFileDialogHandler(previousDialog);
        setMessageBoxHandler(previousMessage);
        fs::remove_all(folder);
    }

    // Adds a curve whose report would be run<number>.txt in the scratch folder. Only the path is
    // set and no such file is written, which the tests that count the folder's files depend on.
    // Both windows then get the full list, not just the new curve. Without a compliance result the
    // curve counts as having no target.
    void addCurve(int curveNumber, std::optional<ComplianceResult> compliance = std::nullopt) {
        DrawnCurve curve =
            graph_test::curveOf({graph_test::oneCapacitor}, curveNumber,
                                (folder / ("run" + std::to_string(curveNumber) + ".txt")).string());
        curve.run.compliance = compliance;
        curves.push_back(curve);
        graph1.showDrawnCurves(curves);
        form4.showDrawnCurves(curves);
    }

    // With more than one curve drawn Save Curve asks which: the answer takes
    // the one proposed, which must be the last.
    void takeTheProposedCurve() {
        // Has to be called before the click that opens the dialog: a modal dialog holds that click
        // until it is answered.
        print_test::answerNextModalDialog([this](QDialog& dialog) {
            auto* list = dialog.findChild<QComboBox*>(QStringLiteral("curveChoiceList"));
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->currentIndex(), static_cast<int>(curves.size()) - 1);
            dialog.accept();
        });
    }

    QPushButton* saveCurveButton() {
        return graph1.findChild<QPushButton*>(QStringLiteral("Command6"));
    }

    fs::path folder;
    // The order matters: form4 is built on the canvases, and graph1 on the canvases and form4.
    // Destruction runs the other way round, so neither window outlives what it refers to.
    GraphCanvases canvases;
    GraphDataWindow form4{canvases};
    GraphWindow graph1{canvases, form4};
    std::vector<DrawnCurve> curves;
    // Empty stands for a cancelled dialog, and is how each test starts.
    std::optional<QString> answer;
    std::vector<FileDialogRequest> requests;
    std::vector<QString> messages;
    FileDialogHandler previousDialog;
    MessageBoxHandler previousMessage;
};

// The file's lines but the one with the time it was written.
std::string withoutWrittenLine(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a test for a prefix.
        if (line.rfind("! Written ", 0) != 0) {
            // Each kept line gets a line break, so a missing one at the end of a file is not seen
            // as a difference.
            kept += line + "\n";
        }
    }
    return kept;
}

TEST_F(GraphWindowCurves, SaveCurveSitsBetweenClearGraphAndPrintGraph) {
    QPushButton* save = saveCurveButton();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text().toStdString(), "Save C&urve...");
    // Given in twips as left, top, width and height, and compared after conversion to pixels.
    EXPECT_EQ(save->geometry(), screenRect(5340, 7080, 1215, 375));
    const QRect clear = graph1.findChild<QPushButton*>(QStringLiteral("Command1"))->geometry();
    const QRect print = graph1.findChild<QPushButton*>(QStringLiteral("Command4"))->geometry();
    EXPECT_FALSE(save->geometry().intersects(clear));
    EXPECT_FALSE(save->geometry().intersects(print));
    // The caption fits its button.
    EXPECT_LT(save->fontMetrics().horizontalAdvance(save->text()), save->width());
}

TEST_F(GraphWindowCurves, SaveCurveIsDisabledAndSaysWhyUntilARunHasCompleted) {
    EXPECT_FALSE(saveCurveButton()->isEnabled());
    EXPECT_TRUE(saveCurveButton()->toolTip().contains(QStringLiteral("No run has completed")));
    addCurve(1);
    EXPECT_TRUE(saveCurveButton()->isEnabled());
    curves.clear(); // Clear graph
    graph1.showDrawnCurves(curves);
    EXPECT_FALSE(saveCurveButton()->isEnabled());
}

// The parameter is the file name to save under; its ending alone selects the format.
class SaveCurveFormat : public GraphWindowCurves,
                        public testing::WithParamInterface<const char*> {};

TEST_P(SaveCurveFormat, WritesTheLastCurvesFileAsItsNameAsks) {
    addCurve(1);
    // A second curve makes Save Curve ask which one, and makes the last differ from the first, so
    // writing the wrong curve would show.
    addCurve(2);
    const std::string target = (folder / GetParam()).string();
    answer = QString::fromStdString(target);

    takeTheProposedCurve();
    saveCurveButton()->click();

    // The message is built only on failure, when there is a front element to read.
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, FileDialogKind::Save);
    EXPECT_TRUE(requests[0].confirmOverwrite);
    EXPECT_EQ(requests[0].nameFilters.size(), 3);
    // First proposed beside the last run's report, named after it.
    EXPECT_EQ(requests[0].proposedPath.toStdString(), (folder / "run2.csv").string());
    // The time passed here cannot match the one the window writes, which is why both sides are
    // compared without their "Written" line. The target's name is passed because it decides the
    // format.
    const CurveExportBytes expected = curveExportBytes(curves.back().run, target, "then");
    ASSERT_EQ(expected.error, "");
    EXPECT_EQ(withoutWrittenLine(readFile(target)), withoutWrittenLine(expected.bytes));

    // The next time, the name chosen last is proposed.
    takeTheProposedCurve();
    saveCurveButton()->click();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].proposedPath.toStdString(), target);
}

// Test names may not contain a dot, so the six characters of "curve." are cut off, leaving csv and
// S1P. Another file name here needs a prefix of the same length. The capitals check that the
// ending is read without regard to case.
INSTANTIATE_TEST_SUITE_P(GraphWindows, SaveCurveFormat, testing::Values("curve.csv", "curve.S1P"),
                         [](const auto& info) { return std::string(info.param).substr(6); });

TEST_F(GraphWindowCurves, SaveCurveWritesTheLastCurvesCircuitAsAnNgspiceDeck) {
    addCurve(1);
    addCurve(2);
    const std::string target = (folder / "curve.cir").string();
    answer = QString::fromStdString(target);
    takeTheProposedCurve();
    saveCurveButton()->click();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    const std::string deck = readFile(target);
    EXPECT_EQ(deck.rfind("* bypasscalc power net", 0), 0u) << deck;
    // A source of 1 A makes the voltage at the load equal in number to the impedance there, so
    // v(load), written out below, is the curve itself.
    EXPECT_NE(deck.find("\nI_load 0 load AC 1\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("\n.ac dec 200 "), std::string::npos) << deck;
    // The result file is named after the deck: curve.cir gives curve.z.txt. The name stands in
    // single quotes, so a name that contains one is refused in the next test.
    EXPECT_NE(deck.find("\nwrdata $inputdir/'curve.z.txt' v(load)\n"), std::string::npos) << deck;
    // One element line per non-zero value of every branch of the last run's bank.
    EXPECT_NE(deck.find("\nC_e1 "), std::string::npos) << deck;
}

TEST_F(GraphWindowCurves, SaveCurveRefusesANameItCannotUseAndWritesNothing) {
    // With a single curve no choice dialog opens, so none has to be answered before the clicks
    // below.
    addCurve(1);
    const std::string report = curves.back().run.inputs.reportFileName;
    // The report has to exist with known contents, or overwriting it could not be noticed.
    writeFile(report, "the report\n");
    // One name for each ground of refusal: an ending that is not supported, a quote the deck
    // cannot hold, a folder that does not exist, and the run's own report. Only a telling part of
    // each message is compared.
    const struct {
        std::string name;
        const char* reason;
    } cases[] = {
        {(folder / "curve.txt").string(), ".s1p (Touchstone) or .cir (ngspice deck)"},
        {(folder / "it's.cir").string(), "ngspice's wrdata command cannot take"},
        {(folder / "missing" / "curve.csv").string(), "Cannot create curve file"},
        {report, "report file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the count below is of this click's messages alone.
        messages.clear();
        answer = QString::fromStdString(c.name);
        saveCurveButton()->click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(QString::fromStdString(c.name)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(QString::fromLatin1(c.reason)))
            << messages[0].toStdString();
    }
    EXPECT_FALSE(fs::exists(folder / "curve.txt"));
    // A missing folder must be refused, not created.
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(readFile(report), "the report\n");
    // Nothing but the report, no temporary left behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A cancelled dialog saves nothing and says nothing.
    messages.clear();
    answer.reset();
    saveCurveButton()->click();
    EXPECT_TRUE(messages.empty());
}

TEST_F(GraphWindowCurves, TheReadoutLineShowsTheCurvesUnderThePointerAndAClickCopiesIt) {
    addCurve(1);
    addCurve(2);
    graph1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph1));
    auto* view = graph1.findChild<CanvasView*>();
    auto* readout = graph1.findChild<QLabel*>(QStringLiteral("readoutLine"));
    ASSERT_NE(view, nullptr);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->geometry(), screenRect(240, 6830, 9030, 240));
    // Below the frequency caption, above the buttons.
    EXPECT_GT(readout->geometry().top(), screenRect(0, 6800, 0, 0).top() - 1);
    // A QRect's bottom is its last row of pixels, so staying below the buttons' top means the two
    // do not overlap.
    EXPECT_LT(readout->geometry().bottom(), screenRect(0, 7080, 0, 0).top());

    // A rectangle without size serves to convert a single point from twips to pixels.
    const QPoint at = screenRect(3000, 3000, 0, 0).topLeft();
    QTest::mouseMove(view, at);
    // The centre of the pixel, scaled by the view's real size. It has to be the position the
    // window itself works out for this pixel, since the lines are compared in full, down to the
    // last digit.
    const QPointF twips((at.x() + 0.5) * graphCanvasWidthTwips / view->width(),
                        (at.y() + 0.5) * graphCanvasHeightTwips / view->height());
    const QString expected =
        QString::fromStdString(readoutLineAtTwips(canvases.frame, curves, twips.x(), twips.y()));
    EXPECT_TRUE(expected.contains(QStringLiteral("Black (run1.txt)")));
    EXPECT_TRUE(expected.contains(QStringLiteral("Red (run2.txt)")));
    EXPECT_EQ(graph1.readoutLine(), expected);
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("f = ")));

    // A known text first, so that the match below proves the click did the copying.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
    // The label says that the line was copied, while the clipboard gets the line without that
    // prefix.
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("Copied: f = ")));

    // Off the plot there is no line, and the hint shows.
    QTest::mouseMove(view, screenRect(300, 3000, 0, 0).topLeft());
    EXPECT_EQ(graph1.readoutLine(), QString());
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("Point at the plot")));
}

TEST_F(GraphWindowCurves, TheReadoutShowsEveryCurveInFullAndFollowsTheArrowKeys) {
    for (int curve = 1; curve <= 3; ++curve) {
        addCurve(curve);
    }
    graph1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&graph1));
    auto* view = graph1.findChild<CanvasView*>();
    auto* readout = graph1.findChild<QLabel*>(QStringLiteral("readoutLine"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->accessibleName(), "Impedance graph");

    // A tooltip that really appears, with a line for each curve.
    const QPoint at = screenRect(3000, 3000, 0, 0).topLeft();
    // The move comes first, as the tooltip shows the readout for the pointer's place. The help
    // event is then sent by hand instead of waiting for the delay before a tooltip.
    QTest::mouseMove(view, at);
    QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
    QCoreApplication::sendEvent(view, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), graph1.readoutText());
    const QStringList lines = graph1.readoutText().split(QLatin1Char('\n'));
    // One line for the frequency and one for each of the three curves.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("Blue (run3.txt): |Z| = ")))
        << lines[3].toStdString();
    EXPECT_EQ(readout->accessibleDescription(), graph1.readoutText());
    EXPECT_EQ(lines.join(QStringLiteral(" | ")), graph1.readoutLine());

    // From the keyboard: Right moves on a step from where the pointer left it.
    QTest::mouseMove(view, screenRect(300, 3000, 0, 0).topLeft()); // off the plot
    EXPECT_EQ(graph1.readoutLine(), QString());
    view->setFocus();
    // A key press goes to the widget with the focus, and with no line showing, the first one does
    // not step but lands in the middle of the plot.
    QTest::keyClick(view, Qt::Key_Right);
    // The middle on the log scale: 10^((5 + 10) / 2) = 10^7.5 Hz, about 31.6 MHz.
    const double middle = std::sqrt(1e5 * 1e10);
    EXPECT_EQ(graph1.readoutLine(),
              QString::fromStdString(readoutLine(readGraphAt(curves, middle))));
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Left);
    // Right with Shift counts as ten steps and Left takes one back, which leaves nine: 31.6 MHz *
    // 10^0.09 is about 38.9 MHz.
    const double moved = steppedReadoutFrequency(middle, 9, 1e5, 1e10);
    EXPECT_EQ(graph1.readoutLine(),
              QString::fromStdString(readoutLine(readGraphAt(curves, moved))));
    EXPECT_TRUE(graph1.readoutText().startsWith(
        QString::fromStdString("f = " + readoutFrequencyText(moved) + "\n")));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // Ctrl+C copies the single line, not the text with a line for each curve.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), graph1.readoutLine());
}

struct PictureCase {
    const char* name;
    const char* fileName;
    const char* item; // the plot menu's item
    // The mark of the format: the file's first bytes, or for an SVG a text found anywhere in it.
    const char* startsWith;
    int pngWidth; // 0: not a PNG
};

class GraphPictureSaving : public GraphWindowCurves,
                           public testing::WithParamInterface<PictureCase> {};

TEST_P(GraphPictureSaving, WritesTheFormatTheNameAsks) {
    const PictureCase& c = GetParam();
    addCurve(1);
    answer = QString::fromStdString((folder / c.fileName).string());
    auto* item = graph1.findChild<QAction*>(QString::fromLatin1(c.item));
    ASSERT_NE(item, nullptr);
    // Triggers the action itself, so the menu need not be opened.
    item->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front().toStdString();
    std::ifstream in(folder / c.fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // One side has to be a std::string: comparing two plain character pointers would compare
    // addresses.
    if (c.name == std::string("Svg")) {
        EXPECT_NE(bytes.find(c.startsWith), std::string::npos); // after the XML declaration
        // The closing tag shows that the picture was written to its end.
        EXPECT_NE(bytes.find("</svg>"), std::string::npos);
    } else {
        EXPECT_EQ(bytes.rfind(c.startsWith, 0), 0u);
    }
    if (c.pngWidth > 0) {
        QImage picture;
        // Decoding the whole file proves more than its signature, which a cut-off PNG would have
        // as well.
        ASSERT_TRUE(picture.loadFromData(QByteArray::fromStdString(bytes), "PNG"));
        EXPECT_EQ(picture.width(), c.pngWidth);
    }
    // Only the picture: no temporary is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// The canvas is 9510 twips wide, at 1440 twips an inch: 634 pixels at 96 an inch, and 1981.25, cut
// to 1981, at 300. In "\x89PNG" the escape ends at the P, which is not a hex digit. The first
// field becomes the test's name, so it must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Formats, GraphPictureSaving,
    testing::Values(PictureCase{"Png", "graph.png", "saveGraph", "\x89PNG", 634},
                    PictureCase{"PngInCapitals", "graph.PNG", "saveGraph", "\x89PNG", 634},
                    PictureCase{"Png300", "graph.png", "saveGraph300", "\x89PNG", 1981},
                    PictureCase{"Svg", "graph.svg", "saveGraph", "<svg", 0},
                    PictureCase{"Pdf", "graph.pdf", "saveGraph", "%PDF", 0}),
    [](const testing::TestParamInfo<PictureCase>& info) { return info.param.name; });

TEST_F(GraphWindowCurves, SaveGraphRefusesOtherNamesAndTheRunsOwnFiles) {
    addCurve(1);
    auto* item = graph1.findChild<QAction*>(QStringLiteral("saveGraph"));
    answer = QString::fromStdString((folder / "graph.txt").string());
    item->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": the name must end in .png, .svg or .pdf")))
        << messages[0].toStdString();
    messages.clear();
    // This name ends in .txt as well, yet the reason must be the drawn run: that check goes before
    // the one on the ending.
    answer = QString::fromStdString(curves.back().run.inputs.reportFileName);
    item->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": it is a file of a drawn run")))
        << messages[0].toStdString();
    EXPECT_FALSE(fs::exists(folder / "graph.txt"));
}

TEST_F(GraphWindowCurves, TheDataWindowShowsComplianceOnlyForCurvesWithATarget) {
    auto* box = form4.findChild<QPlainTextEdit*>(QStringLiteral("Text3"));
    ASSERT_NE(box, nullptr);
    addCurve(1);
    // isHidden tells whether the box itself was hidden. isVisible would be no use here, since it
    // is false as long as the window has not been shown.
    EXPECT_TRUE(box->isHidden());
    EXPECT_EQ(form4.complianceText(), QString());

    // Filled in by hand, so the test depends on how a result is shown and not on how it is worked
    // out.
    ComplianceResult exceeded;
    exceeded.targetOhms = 0.001;
    exceeded.fromHz = 1e6;
    exceeded.toHz = 1e9;
    exceeded.pointsChecked = 100;
    exceeded.bands.push_back({1e6, 2e6, 1e6, 0.01, 20});
    addCurve(2, exceeded);
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(box->isReadOnly());
    const std::string summary = complianceSummary(curves);
    // The summary ends with a line break that the box leaves out.
    EXPECT_EQ(form4.complianceText().toStdString() + "\n", summary);
    // The first line is already the second curve's: the first has no target and is passed over.
    EXPECT_TRUE(form4.complianceText().startsWith(QStringLiteral("Red (run2.txt): Exceeds")));
    // Below the legend's first nine rows, above the comments.
    EXPECT_GE(box->geometry().top(), screenRect(0, 150 + 250 * 9 + 230, 0, 0).top());
    auto* label2 = form4.findChild<QLabel*>(QStringLiteral("Label2"));
    auto* analysis = form4.findChild<QPushButton*>(QStringLiteral("Command1"));
    EXPECT_FALSE(box->geometry().intersects(label2->geometry()));
    EXPECT_FALSE(box->geometry().intersects(analysis->geometry()));

    curves.clear(); // Clear graph
    form4.showDrawnCurves(curves);
    EXPECT_TRUE(box->isHidden());
}

TEST_F(GraphWindowCurves, AnalysisShowsTheCurvesAnalysisInItsOwnWindow) {
    auto* analysis = form4.findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->text().toStdString(), "&Analysis");
    EXPECT_EQ(analysis->geometry(), screenRect(5280, 3440, 1335, 375));
    auto* text2 = form4.findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    EXPECT_FALSE(analysis->geometry().intersects(text2->geometry()));
    // Nothing to analyse yet; the first curve enables the button.
    EXPECT_FALSE(analysis->isEnabled());

    addCurve(1);
    ASSERT_TRUE(analysis->isEnabled());
    analysis->click();
    TextReportDialog* window = form4.analysisWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->text().toStdString(), curvesAnalysisText(curves));

    // Open, it follows the curves; pressed again, it is the same window.
    addCurve(2);
    // The list reaches the open window through showDrawnCurves alone, without another press of the
    // button.
    EXPECT_EQ(window->text().toStdString(), curvesAnalysisText(curves));
    analysis->click();
    // The same pointer, so pressing again does not open a second window.
    EXPECT_EQ(form4.analysisWindow(), window);
    window->close();
}

} // namespace
} // namespace bypass
