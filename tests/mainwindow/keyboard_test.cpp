// The windows from the keyboard: Return on a focused button, the shortcuts,
// Ctrl+Tab in the comments boxes, and the names assistive technology reads
// for every field.
#include "tests/mainwindow/form1_fixture.h"

#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "tests/graph/print_fakes.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>

namespace bypass {
namespace {

class KeyboardTest : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
};

// Alt, then the arrow keys along the menu bar (from the bar itself, or from
// a title's open menu): only titles with a caption are visited, both ways
// round, while the blank ones keep their room on the bar.
TEST_F(KeyboardTest, TheMenuBarsArrowKeysVisitOnlyTitledMenus) {
    QMenuBar* bar = form->menuBar();
    QStringList titled;
    for (QAction* title : bar->actions()) {
        if (!title->text().trimmed().isEmpty()) {
            titled.push_back(title->text());
        } else {
            EXPECT_FALSE(bar->actionGeometry(title).isEmpty()) << "a blank title keeps its room";
        }
    }
    ASSERT_EQ(titled.size(), bar->actions().size() - 3);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left}) {
        SCOPED_TRACE(key == Qt::Key_Right ? "Right" : "Left");
        QTest::keyClick(form.get(), Qt::Key_Alt);
        ASSERT_NE(bar->activeAction(), nullptr) << "Alt enters the menu bar";
        QStringList visited{bar->activeAction()->text()};
        for (qsizetype step = 0; step < 2 * bar->actions().size(); ++step) {
            QWidget* open = QApplication::activePopupWidget();
            QTest::keyClick(open != nullptr ? open : static_cast<QWidget*>(bar), key);
            ASSERT_NE(bar->activeAction(), nullptr);
            EXPECT_FALSE(bar->activeAction()->text().trimmed().isEmpty())
                << "a blank title after " << visited.back().toStdString();
            if (!visited.contains(bar->activeAction()->text())) {
                visited.push_back(bar->activeAction()->text());
            }
        }
        QStringList sorted = visited;
        sorted.sort();
        QStringList expected = titled;
        expected.sort();
        EXPECT_EQ(sorted, expected) << "every titled menu is reached";
        // Out of the bar again.
        while (QWidget* open = QApplication::activePopupWidget()) {
            open->close();
        }
        QTest::keyClick(bar, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(KeyboardTest, ReturnPressesTheFocusedButtonAndNoOther) {
    type("Text4", "1");
    QTest::keyClick(box("Text4"), Qt::Key_Return);
    EXPECT_TRUE(messages.empty()) << "Return in a field starts nothing";

    auto* start = control<QPushButton>("Command1");
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Return);
    QTest::qWait(300); // the press is shown before it acts
    EXPECT_EQ(messages, std::vector<std::string>{"Number of values must be 2 or more"})
        << "the run's first check: Start was pressed";
}

TEST_F(KeyboardTest, F1OpensHelpAndCtrlQEndsFromEveryWindow) {
    QTest::keySequence(form.get(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(openedFiles.size(), 1u);
    expectEventLoopEndsAfter(
        [this] { QTest::keySequence(form.get(), QKeySequence(Qt::CTRL | Qt::Key_Q)); });

    form->graphWindow().show();
    form->graphWindow().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form->graphWindow()));
    QTest::keySequence(&form->graphWindow(), QKeySequence(Qt::Key_F1));
    EXPECT_EQ(openedFiles.size(), 2u);
    expectEventLoopEndsAfter(
        [this] { QTest::keySequence(&form->graphWindow(), QKeySequence(Qt::CTRL | Qt::Key_Q)); });
}

TEST_F(KeyboardTest, TabLeavesTheCommentsBoxesAndCtrlTabTypesATab) {
    auto* comments = control<QPlainTextEdit>("Text9");
    comments->setFocus();
    QTest::keyClicks(comments, "a");
    QTest::keyClick(comments, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClicks(comments, "b");
    EXPECT_EQ(comments->toPlainText(), "a\tb");
    QTest::keyClick(comments, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), control<QWidget>("Command1"));

    GraphDataWindow& data = form->graphDataWindow();
    data.show();
    data.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&data));
    auto* graphComments = data.findChild<QPlainTextEdit*>(QStringLiteral("Text2"));
    graphComments->setFocus();
    QTest::keyClick(graphComments, Qt::Key_Tab);
    EXPECT_EQ(graphComments->toPlainText(), "") << "Tab moves on, types nothing";
    QTest::keyClick(graphComments, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(graphComments->toPlainText(), "\t");
}

TEST_F(KeyboardTest, EveryFieldIsNamedAfterItsLabel) {
    const std::vector<std::pair<const char*, const char*>> names{
        {"Text1", "Number of Capacitor Values"},
        {"Text2", "Number of Caps of Each Value"},
        {"Text4", "Value for R (Ohms)"},
        {"Text3", "Total Capacitance (uF)"},
        {"Text5", "Found a (minimum or maximum)"},
        {"Text6", "Found at (MHz)"},
        {"Text7", "Input Filename"},
        {"Text8", "Output Filename"},
        {"Text10", "Target impedance line at (Ohms)"},
        {"Text9", "Comments"},
    };
    for (const auto& [field, name] : names) {
        EXPECT_EQ(control<QWidget>(field)->accessibleName(), name) << field;
    }
    // In file mode the R row counts the list's values, and says so.
    click("Option4");
    EXPECT_EQ(control<QWidget>("Text4")->accessibleName(), "Number of Capacitor Values");
    EXPECT_EQ(control<QLabel>("Label5")->buddy(), control<QWidget>("Text4"));
}

TEST_F(KeyboardTest, CtrlPAndCtrlSActAsTheGraphWindowsButtons) {
    GraphWindow& graph = form->graphWindow();
    graph.show();
    graph.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&graph));
    // No curve yet: Save Curve... cannot be pressed, and Ctrl+S does nothing.
    QTest::keySequence(&graph, QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(dialogAnswers.empty());
    // Ctrl+P asks for the printer as Print Graph does; the answer is Cancel.
    print_test::AnsweringChooser chooser;
    graph.printing().setPrinterChooser(chooser);
    QTest::keySequence(&graph, QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_EQ(chooser.timesAsked, 1);
}

} // namespace
} // namespace bypass
