// The menu bar, the graph background choice, the about box and Help.
#include "tests/mainwindow/form1_fixture.h"

#include "tests/fake_opener.h"

#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "mainwindow/about.h"
#include "mainwindow/help_command.h"
#include "mainwindow/help_window.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>
#include <QUrl>

namespace bypass {
namespace {

// Finds menu items by object name and checks a background colour everywhere it shows. The tests
// trigger the actions directly, so no menu has to be opened on the screen.
class MenusTest : public Form1Test {
  public:
    QAction* menuAction(const char* name) {
        // Searches all of the form's descendants by object name, not by caption. The check is an
        // EXPECT because a function that returns a value cannot use ASSERT.
        auto* action = form->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    // A run that draws one curve, so a graph is present.
    void completeOneRun() {
        // Two values with one capacitor each and R = 0.01 ohm, with the report going into the
        // test's folder. After the first curve the run state's curve number is 2, which proves
        // that the run went through to the end.
        type("Text1", "2");
        type("Text2", "1");
        type("Text4", "0.01");
        type("Text8", QString::fromStdString(path("report.txt")));
        click("Command1");
        ASSERT_EQ(form->runState().curveNumber, 2);
    }
    // The colour is held in several places that must agree: the ticks of the two menu items, the
    // graph and its legend, and the base colour of the comments box in the graph data window. As
    // the two colours differ, one tick at most can be right.
    void expectBackground(QColor colour) {
        EXPECT_EQ(menuAction("Space4a")->isChecked(), colour == whiteGraphBackground);
        EXPECT_EQ(menuAction("Space4b")->isChecked(), colour == grayGraphBackground);
        EXPECT_EQ(form->graphCanvases().graph.background(), colour);
        EXPECT_EQ(form->graphCanvases().legend.background(), colour);
        EXPECT_EQ(
            form->graphDataWindow().findChild<QPlainTextEdit*>()->palette().color(QPalette::Base),
            colour);
    }
};

TEST_F(MenusTest, MenuBarHoldsTheTitlesInOrder) {
    const QList<QAction*> titles = form->menuBar()->actions();
    // The flag says whether the title opens a menu. About and Help act at once when chosen, and
    // the three titles made of 21, 26 and 27 spaces are there for the room they take.
    const std::vector<std::pair<QString, bool>> expected{
        {"&File", true},
        {QString(21, ' '), false},
        {QString(26, ' '), false},
        {QString(27, ' '), false},
        {"&Graph Background" + QString(13, ' '), true},
        {" &About ", false},
        {"&Help", false},
    };
    // An ASSERT, because the loop and the lookups of titles 0 and 4 below index into this list.
    ASSERT_EQ(titles.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(titles[i]->text(), expected[i].first) << "title " << i;
        EXPECT_EQ(titles[i]->menu() != nullptr, expected[i].second) << "title " << i;
        // The blank ones are out of the keyboard's way along the bar.
        EXPECT_EQ(titles[i]->isEnabled(), !titles[i]->text().trimmed().isEmpty()) << "title " << i;
        // On the bar itself, not folded away behind its overflow button.
        const QRect place = form->menuBar()->actionGeometry(titles[i]);
        EXPECT_FALSE(place.isEmpty()) << "title " << i;
        EXPECT_TRUE(form->menuBar()->rect().contains(place)) << "title " << i;
    }
    const QList<QAction*> fileItems = titles[0]->menu()->actions();
    ASSERT_EQ(fileItems.size(), 3);
    EXPECT_EQ(fileItems[0]->text(), "Add Part from &Maker's Data...");
    EXPECT_EQ(fileItems[1]->text(), "&Net...");
    EXPECT_EQ(fileItems[2]->text(), "&Optimise...");
    const QList<QAction*> items = titles[4]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "&White Graph Background");
    EXPECT_EQ(items[1]->text(), "G&ray Graph Background");
    // White is the choice at the start, before any item is triggered.
    expectBackground(whiteGraphBackground);
}

// Looks for every effect another title could have: a message, the about box, a help page opened,
// the main window closed or the graph window shown.
TEST_F(MenusTest, BlankTitlesDoNothing) {
    for (const char* name : {"space1", "space2", "space3"}) {
        menuAction(name)->trigger();
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(form->aboutBox(), nullptr);
    EXPECT_TRUE(openedFiles.empty());
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->graphWindow().isVisible());
}

TEST_F(MenusTest, BackgroundChangesWhileTheGraphIsEmpty) {
    menuAction("Space4b")->trigger();
    expectBackground(grayGraphBackground);
    // Choosing the ticked item again keeps it ticked.
    menuAction("Space4b")->trigger();
    // Triggering a checkable action by itself would toggle its tick off; here the tick and the
    // colour must both stay.
    expectBackground(grayGraphBackground);
    menuAction("Space4a")->trigger();
    expectBackground(whiteGraphBackground);
    EXPECT_TRUE(messages.empty());
}

// The refusal depends on a curve being on the canvas, not on the graph window being open. Run
// Another keeps the curve, so the choice stays refused; Clear graph removes it and the choice
// works again.
TEST_F(MenusTest, BackgroundIsRefusedWhileAGraphIsPresentUntilClearGraph) {
    completeOneRun();
    QPushButton* runAnother = buttonWithCaption(form->graphWindow(), "Run Another");
    ASSERT_NE(runAnother, nullptr);
    QTest::mouseClick(runAnother, Qt::LeftButton);
    // A deep copy, so that later drawing on the canvas cannot change the picture it is compared
    // with.
    const QImage drawn = form->graphCanvases().graph.image().copy();

    // White is refused too, although it is the colour in use. Gray comes first, so the check after
    // it also shows that the tick went back to white.
    for (const char* item : {"Space4b", "Space4a"}) {
        messages.clear();
        menuAction(item)->trigger();
        EXPECT_EQ(
            messages,
            std::vector<std::string>{"Cannot change graph background while graph is present."})
            << item;
        expectBackground(whiteGraphBackground);
        EXPECT_EQ(form->graphCanvases().graph.image(), drawn) << "the curve stays";
    }

    // Another run brings the graph window back with its Clear graph button. Messages are emptied
    // after the clearing, so that the last check concerns the background choice alone.
    click("Command1");
    QPushButton* clear = buttonWithCaption(form->graphWindow(), "Clear graph");
    ASSERT_NE(clear, nullptr);
    QTest::mouseClick(clear, Qt::LeftButton);
    messages.clear();
    menuAction("Space4b")->trigger();
    EXPECT_TRUE(messages.empty());
    expectBackground(grayGraphBackground);
}

// Checks the box's text and layout, that it leaves the main window usable, and that OK hides it
// without destroying it.
TEST_F(MenusTest, AboutBoxIsNotModalAndOkHidesIt) {
    menuAction("space5")->trigger();
    About* about = form->aboutBox();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(about->windowTitle(), "About Tessaro's Bypass Cap Calc.");
    EXPECT_EQ(about->size(), QSize(324, 276));
    EXPECT_EQ(about->geometry().topLeft(), QPoint(288, 176)) << "the client area's corner";
    auto* label1 = about->findChild<QLabel*>("Label1");
    ASSERT_NE(label1, nullptr);
    EXPECT_EQ(label1->text(), "Tessaro's Bypass Capacitance Impedance Calculator");
    EXPECT_EQ(label1->geometry(), QRect(16, 8, 297, 49));
    EXPECT_DOUBLE_EQ(label1->font().pointSizeF(), 13.5);
    auto* label2 = about->findChild<QLabel*>("Label2");
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->text(), "Version 3.3");
    EXPECT_EQ(label2->geometry(), QRect(120, 64, 81, 25));

    // The main window stays usable while the box is shown.
    type("Text1", "3");
    // The main window's fields still react: an entry in Text1 alone leaves the total in Text3 at a
    // bare point.
    EXPECT_EQ(text("Text3"), ".");

    auto* ok = about->findChild<QPushButton*>("Command1");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(ok->geometry(), QRect(96, 240, 105, 25));
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(about->isVisible());

    menuAction("space5")->trigger();
    // The pointer from the first showing must still be valid and be the one returned, so the
    // labels and the button found above belong to the same box.
    EXPECT_EQ(form->aboutBox(), about) << "shown again, not made anew";
    EXPECT_TRUE(about->isVisible());
}

// Each key is a test of its own with a new form, so a box closed by one key cannot help the next.
class AboutBoxKey : public MenusTest, public testing::WithParamInterface<Qt::Key> {};

TEST_P(AboutBoxKey, ClosesTheBox) {
    menuAction("space5")->trigger();
    About* about = form->aboutBox();
    ASSERT_NE(about, nullptr);
    // Focus belongs to the active window, so the box must be active before the focused widget is
    // looked up. The key then goes where a user's key press would go, and the check on window()
    // makes sure that this is not still the main window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(about));
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->window(), about);
    QTest::keyClick(focused, GetParam());
    EXPECT_FALSE(about->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKey,
                         testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape),
                         [](const auto& info) {
                             // The key's own name ends the test's name: Return, Enter or Esc, all
                             // of them letters, as googletest requires.
                             return QKeySequence(info.param).toString().toStdString();
                         });

// The fixture records the file instead of starting a viewer. Folder and name are compared
// separately: the page must lie in the program's own folder, whatever the current directory is.
TEST_F(MenusTest, HelpOpensThePageBesideTheProgramInTheDesktopsViewer) {
    menuAction("Help")->trigger();
    ASSERT_EQ(openedFiles.size(), 1u);
    EXPECT_EQ(QFileInfo(openedFiles[0]).absolutePath(), QCoreApplication::applicationDirPath());
    EXPECT_EQ(QFileInfo(openedFiles[0]).fileName(), "kelvohelp.html");
    EXPECT_TRUE(messages.empty());
}

// The help window as it stands: shown, on this page, saying why.
HelpWindow* shownHelpWindow(Form1& form) {
    // Null stands for both a window that was never made and one that is hidden, so callers can use
    // it to check that no help is on show.
    auto* window = form.findChild<HelpWindow*>();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

// Checks the address and also a phrase from the page, since a browser can have a source set and
// still show nothing. The note must name the page and say why the desktop's viewer was not used.
void expectHelpShownInOwnWindow(Form1& form, const QString& page, const QString& reason) {
    HelpWindow* window = shownHelpWindow(form);
    ASSERT_NE(window, nullptr) << "the help page is shown in the program's own window";
    EXPECT_EQ(window->browser().source(), QUrl::fromLocalFile(page));
    EXPECT_TRUE(window->browser().toPlainText().contains("Number of Caps of Each Value"));
    EXPECT_TRUE(window->note().contains(page)) << window->note().toStdString();
    EXPECT_TRUE(window->note().contains(reason)) << window->note().toStdString();
}

TEST_F(MenusTest, HelpShowsThePageInItsOwnWindowWhenTheViewerCannotBeStarted) {
    // Must be set before Help is triggered: the opener then reports at once that it could not
    // start, and the window is up when trigger() returns.
    viewerStarts = false;
    menuAction("Help")->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front();
    expectHelpShownInOwnWindow(*form, helpFilePath(), "no viewer");
    // Escape puts it away; Help again shows it again, the same window.
    HelpWindow* window = shownHelpWindow(*form);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    menuAction("Help")->trigger();
    EXPECT_EQ(shownHelpWindow(*form), window);
    // Counts hidden windows as well, so a second one made and put aside would be noticed.
    EXPECT_EQ(form->findChildren<HelpWindow*>().size(), 1);
}

TEST_F(MenusTest, HelpSaysSoWithThePathWhenThePageIsMissing) {
    const QString missing = QString::fromStdString(path("kelvohelp.html"));
    // Called directly because the menu item uses the program's own page, which is there. The
    // missing path must be refused before the opener is asked.
    openHelp(form.get(), missing);
    EXPECT_TRUE(openedFiles.empty()) << "no viewer is started for a missing page";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Cannot open the help file \"" + missing.toStdString() + "\".");
    EXPECT_EQ(shownHelpWindow(*form), nullptr);
}

TEST_F(MenusTest, HelpShowsThePageInItsOwnWindowAfterwardsWhenTheViewerFails) {
    menuAction("Help")->trigger();
    ASSERT_EQ(viewerFailures.size(), 1u);
    EXPECT_EQ(shownHelpWindow(*form), nullptr) << "the viewer is not waited for";
    // The opener's failure callback was kept when Help was chosen. Calling it now plays a viewer
    // that started and then failed, after the menu action had long returned.
    viewerFailures[0](QStringLiteral("\"xdg-open\" ended with exit code 3"));
    EXPECT_TRUE(messages.empty()) << messages.front();
    expectHelpShownInOwnWindow(*form, helpFilePath(), "\"xdg-open\" ended with exit code 3");
}

// A page gone by the time the viewer fails is said in a message, with the
// path and why, not shown as an empty window.
TEST_F(MenusTest, HelpSaysSoWithThePathWhenThePageIsGoneOnceTheViewerFails) {
    const std::string page = write("kelvohelp.html", "<html><body>help</body></html>");
    openHelp(form.get(), QString::fromStdString(page));
    ASSERT_EQ(viewerFailures.size(), 1u);
    // The order matters: the page exists when the opener is asked and is gone before the failure
    // arrives. Removed earlier, it would lead to the plain message for a missing page, without the
    // viewer's reason.
    std::filesystem::remove(page);
    viewerFailures[0](QStringLiteral("\"xdg-open\" could not open it (exit code 4)"));
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot open the help file \"" + page +
                                                 "\": \"xdg-open\" could not open it (exit "
                                                 "code 4)."});
    EXPECT_EQ(shownHelpWindow(*form), nullptr);
}

// The script is the body of the fake "xdg-open" and stays empty where none is installed. The
// reason must appear in the help window's note.
struct OpenerCase {
    const char* name;
    bool installed;
    const char* script;
    const char* reason;
};

class HelpWithTheDesktopsOpener : public MenusTest,
                                  public testing::WithParamInterface<OpenerCase> {};

// The desktop's opener itself, a real process, standing in for a desktop
// without a program for the page, or with only a text browser.
TEST_P(HelpWithTheDesktopsOpener, ShowsThePageInTheProgramsOwnWindow) {
    const OpenerCase& c = GetParam();
    // Takes away the fixture's recording opener, so that Help starts a real process.
    setDesktopOpener({});
    const std::filesystem::path programs = folder / "bin";
    std::filesystem::create_directory(programs);
    if (c.installed) {
        writeFakeOpener(programs, c.script);
    }
    // A named object, so that the search path holds until the test ends, while the process is
    // started and waited for. The folder is empty in the case without an opener, so no "xdg-open"
    // is found there.
    const ProgramSearchPath searchPath(programs);

    menuAction("Help")->trigger();
    EXPECT_EQ(shownHelpWindow(*form), nullptr) << "the opener is not waited for";
    // Waits with the event loop running, because the end of the process is reported through it;
    // ten seconds is the limit, not the usual time.
    ASSERT_TRUE(QTest::qWaitFor([this] { return shownHelpWindow(*form) != nullptr; }, 10000));
    EXPECT_TRUE(messages.empty()) << messages.front();
    expectHelpShownInOwnWindow(*form, helpFilePath(), QString::fromLatin1(c.reason));
    if (c.installed) {
        // The script writes its first argument to "asked" beside itself, which shows that it was
        // given the page's path unchanged. Without a script there is no such file to read.
        EXPECT_EQ(read((programs / "asked").string()), helpFilePath().toStdString());
    }
}

// The last row ends with exit code 0 and still counts as a failure: the script prints the page's
// text, as a text browser would, and output on standard output means that no window showed it.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpWithTheDesktopsOpener,
    testing::Values(OpenerCase{"EndsWithAFailure", true,
                               "printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"; exit 3",
                               "\"xdg-open\" found no program to open it (exit code 3)"},
                    OpenerCase{"IsNotInstalled", false, "",
                               "there is no program \"xdg-open\" to open it"},
                    OpenerCase{"HandsItToATextBrowser", true,
                               "printf '%s' \"$1\" > \"$(dirname \"$0\")/asked\"; "
                               "sed 's/<[^>]*>//g' \"$1\"; exit 0",
                               "\"xdg-open\" wrote it to its standard output instead of showing "
                               "it"}),
    [](const auto& info) { return std::string(info.param.name); });

// Searches the raw HTML, so these phrases must stand in the page unbroken: a tag, an entity or a
// line break inside one makes its check fail. A caption renamed in the program has to be changed
// here and in the page.
TEST(HelpPage, DescribesTheInputsTheListFileTheReportAndTheGraph) {
    QFile page(helpFilePath());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << helpFilePath().toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    for (const char* topic : {"Use Internally Defined Values",
                              "Input Values From File",
                              "Input Filename",
                              "Output Filename",
                              "target impedance",
                              "Start Frequency",
                              "End Frequency",
                              "Frequency Step",
                              "Number of Capacitor Values",
                              "Number of Caps of Each Value",
                              "Value for R (Ohms)",
                              "Total Capacitance (uF)",
                              "Comments",
                              "startdata",
                              "count, capacitance in uF, inductance in nH, resistance in ohms",
                              "Initial Conditions:",
                              "Show Grid",
                              "Run Another",
                              "Clear graph",
                              "Print Graph",
                              "Graph Background"}) {
        EXPECT_TRUE(html.contains(QString::fromLatin1(topic))) << topic;
    }
}

} // namespace
} // namespace bypass
