// The main window started again after a session: its inputs as they were
// left, the Browse dialogs in the folders of the last list file and report,
// and the recent list files in the File menu.
#include "tests/mainwindow/form1_fixture.h"

#include "graph/graph_window.h"
#include "mainwindow/remembered_inputs.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>

#include <filesystem>
#include <string>

namespace bypass {
namespace {

// Adds to the main window's fixture what a second session needs: the recent entries of the File
// menu, a complete list-file run and the place of the settings file. Tests set up a first session,
// call restart() and then check the new window.
class RememberedWindowTest : public Form1Test {
  public:
    QMenu* fileMenu() { return control<QMenu>("fileMenu"); }
    // The recent list files as the File menu shows them, after it opened.
    std::vector<std::pair<QString, bool>> recentItems() {
        QMenu* menu = fileMenu();
        // Emitting the signal by hand does what opening the menu would do to its entries, without
        // a popup that would have to be closed again.
        emit menu->aboutToShow();
        std::vector<std::pair<QString, bool>> items;
        for (QAction* item : menu->actions()) {
            // The recent entries share the menu with other commands and are told apart by the
            // start of their object name.
            if (item->objectName().startsWith(QStringLiteral("recentList"))) {
                items.emplace_back(item->text(), item->isEnabled());
            }
        }
        return items;
    }
    // Numbers count from 1, as in the captions, so 2 is the second most recent list. The signal
    // comes first so that the action looked up is the current one.
    QAction* recentItem(int number) {
        emit fileMenu()->aboutToShow();
        return control<QAction>(("recentList" + std::to_string(number)).c_str());
    }
    bool checked(const char* name) { return control<QRadioButton>(name)->isChecked(); }

    // A completed list-file run on a list of its own, drawing a target line.
    void completeListRun(const std::string& listName, const std::string& reportName) {
        const std::string list = write(listName, "startdata\r\n2, 10, 2.5, 0.01\r\n");
        // File mode stays on after a run, so repeated calls need no further click.
        if (!checked("Option4")) {
            click("Option4");
        }
        // The fields still hold the names of an earlier run, so they are cleared before typing.
        clearAndType("Text7", QString::fromStdString(list));
        clearAndType("Text8", QString::fromStdString(path(reportName)));
        click("Command1");
        ASSERT_TRUE(messages.empty()) << messages.front();
        ASSERT_TRUE(form->graphWindow().isVisible());
        // Returns to the main window, so that the caller can type there again or start the next
        // run.
        QTest::mouseClick(buttonWithCaption(form->graphWindow(), "Run Another"), Qt::LeftButton);
    }
    std::filesystem::path settingsFile() const {
        return folder / "settings" / "bypasscalc" / "bypasscalc.ini";
    }
};

TEST_F(RememberedWindowTest, AFreshStartWritesNothingAndOffersNoRecentLists) {
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
    EXPECT_TRUE(recentItems().empty());
    // With no recent lists the menu must not end in a separator that divides nothing.
    EXPECT_FALSE(fileMenu()->actions().back()->isSeparator());
    restart();
    EXPECT_TRUE(checked("Option3"));
    EXPECT_TRUE(text("Text1").isEmpty());
    EXPECT_FALSE(std::filesystem::exists(settingsFile())) << "only a run or End writes";
}

TEST_F(RememberedWindowTest, ACompletedRunIsRememberedWithEveryInputAsItWasLeft) {
    type("Text1", "12");
    type("Text2", "3");
    // Kept now because the list-file run puts its own figures into these fields. The last check
    // compares it with the total worked out again in internal mode.
    const QString totalTyped = text("Text3");
    type("Text4", "0.05");
    // Together these three clicks move the sweep away from a fresh window's 6 and 9 to the
    // exponents 5 and 10 checked below.
    click("Option11");
    click("Option12");
    click("Option10");
    click("Option4");
    click("Check1");
    type("Text10", "0.012");
    control<QPlainTextEdit>("Text9")->setPlainText("U7 rev B");
    completeListRun("bank.txt", "report.txt");
    const QString listFile = QString::fromStdString(path("bank.txt"));
    // Read back after the run instead of reusing the typed text, as the test requires no more than
    // that the comments still begin with it.
    const QString commentsLeft = control<QPlainTextEdit>("Text9")->toPlainText();
    ASSERT_TRUE(commentsLeft.startsWith("U7 rev B"));

    // End was not clicked, so what the new window shows was written by the completed run itself.
    restart();
    EXPECT_TRUE(checked("Option4"));
    EXPECT_TRUE(checked("Option11"));
    EXPECT_TRUE(checked("Option12"));
    EXPECT_TRUE(checked("Option10"));
    EXPECT_EQ(text("Text1"), "12");
    EXPECT_EQ(text("Text2"), "3");
    // The 0.05 typed in internal mode has given way to the run's count: the list has one row,
    // hence 1, with a blank in front.
    EXPECT_EQ(text("Text4"), " 1") << "in file mode, the number of values the run read";
    EXPECT_EQ(text("Text7"), listFile);
    EXPECT_EQ(text("Text8"), QString::fromStdString(path("report.txt")));
    EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), commentsLeft);
    EXPECT_TRUE(control<QCheckBox>("Check1")->isChecked());
    EXPECT_EQ(text("Text10"), "0.012");
    // Shown as the rules show them: the list row and the ticked target field
    // of file mode, the bank rows hidden.
    EXPECT_FALSE(box("Text7")->isHidden());
    EXPECT_FALSE(box("Text10")->isHidden());
    EXPECT_TRUE(box("Text1")->isHidden());
    EXPECT_EQ(form->currentSettings().mode, RunMode::ListFile);
    EXPECT_EQ(form->currentSettings().startExponent, 5);
    EXPECT_EQ(form->currentSettings().endExponent, 10);

    // Back in internal mode the bank rows hold what was typed, with the
    // total worked out again from them.
    click("Option3");
    EXPECT_FALSE(box("Text1")->isHidden());
    EXPECT_TRUE(box("Text10")->isHidden());
    EXPECT_EQ(text("Text3"), totalTyped);
}

TEST_F(RememberedWindowTest, EndWritesTheInputsAsTheyStand) {
    type("Text1", "4");
    type("Text8", QString::fromStdString(path("typed.txt")));
    // No run has taken place here, so End alone must write the fields.
    expectEventLoopEndsAfter([this] { click("Command2"); });
    restart();
    EXPECT_EQ(text("Text1"), "4");
    EXPECT_EQ(text("Text8"), QString::fromStdString(path("typed.txt")));
    EXPECT_TRUE(recentItems().empty()) << "no list file was run";
}

TEST_F(RememberedWindowTest, BrowseProposesTheFoldersOfTheLastListFileAndReport) {
    // Separate folders for list and report make it visible if one Browse button proposed the
    // other's place.
    std::filesystem::create_directory(folder / "lists");
    std::filesystem::create_directory(folder / "reports");
    completeListRun("lists/bank.txt", "reports/report.txt");
    // In the same session each proposes the run's own file.
    dialogAnswers = {std::nullopt, std::nullopt};
    click("Command4");
    click("Command3");
    // An assertion, because the lines below index the requests.
    ASSERT_EQ(dialogRequests.size(), 2u);
    EXPECT_EQ(dialogRequests[0].proposedPath, QString::fromStdString(path("reports/report.txt")));
    EXPECT_EQ(dialogRequests[1].proposedPath, QString::fromStdString(path("lists/bank.txt")));

    // The input Browse picks another list; the output Browse still proposes
    // the report's place, not the list just picked.
    dialogAnswers = {QString::fromStdString(path("lists/other.txt")), std::nullopt};
    click("Command3");
    click("Command4");
    EXPECT_EQ(dialogRequests.back().proposedPath,
              QString::fromStdString(path("reports/report.txt")));

    expectEventLoopEndsAfter([this] { click("Command2"); });
    restart();
    // Requests of the first session are dropped, so that the count and indexes below belong to the
    // new window.
    dialogRequests.clear();
    dialogAnswers = {std::nullopt, std::nullopt};
    click("Command4");
    click("Command3");
    ASSERT_EQ(dialogRequests.size(), 2u);
    // After a restart the proposal is the folder alone, where the same session proposed the whole
    // file name.
    EXPECT_EQ(dialogRequests[0].proposedPath, QString::fromStdString(path("reports")));
    EXPECT_EQ(dialogRequests[1].proposedPath, QString::fromStdString(path("lists")));
}

TEST_F(RememberedWindowTest, RecentListsAreMostRecentFirstOnceEachAndAtMostEight) {
    for (int i = 1; i <= 9; ++i) {
        completeListRun("list" + std::to_string(i) + ".txt", "report.txt");
    }
    // Nine runs leave lists 9 down to 2, as the ninth pushed out list 1. Running list 5 again
    // moves it to the top, giving 5, 9, 8, 7, 6, 4, 3, 2.
    completeListRun("list5.txt", "report.txt");
    std::vector<std::pair<QString, bool>> expected;
    for (const int i : {5, 9, 8, 7, 6, 4, 3, 2}) {
        expected.emplace_back(
            recentListCaption(static_cast<int>(expected.size()),
                              QString::fromStdString(path("list" + std::to_string(i) + ".txt"))),
            true);
    }
    EXPECT_EQ(recentItems(), expected);
    restart();
    EXPECT_EQ(recentItems(), expected) << "kept for the next session";
}

TEST_F(RememberedWindowTest, ARecentListChosenGoesIntoTheListFieldInFileMode) {
    completeListRun("first.txt", "report.txt");
    completeListRun("second.txt", "report.txt");
    // Leaving file mode first means that choosing the entry has to switch it back on.
    click("Option3");
    recentItem(2)->trigger();
    EXPECT_TRUE(checked("Option4"));
    EXPECT_FALSE(box("Text7")->isHidden());
    EXPECT_EQ(text("Text7"), QString::fromStdString(path("first.txt")));
    EXPECT_TRUE(messages.empty());
}

TEST_F(RememberedWindowTest, ARecentListThatIsGoneIsShownGreyed) {
    completeListRun("kept.txt", "report.txt");
    completeListRun("gone.txt", "report.txt");
    std::filesystem::remove(path("gone.txt"));
    // The missing list was run last, so it stays first and is merely disabled.
    const std::vector<std::pair<QString, bool>> expected{
        {recentListCaption(0, QString::fromStdString(path("gone.txt"))), false},
        {recentListCaption(1, QString::fromStdString(path("kept.txt"))), true}};
    EXPECT_EQ(recentItems(), expected);
    // It comes back as soon as the file does.
    write("gone.txt", "startdata\r\n2, 10, 2.5, 0.01\r\n");
    // Reading the items emits aboutToShow again, so a file's presence is looked up at each opening
    // and not remembered from the last one.
    EXPECT_TRUE(recentItems().front().second);
}

} // namespace
} // namespace bypass
