// "Add Part from Maker's Data..." in the main window: a maker's Touchstone
// file or SPICE model fitted and added to the list file named in Input
// Filename, the line the batch program's --fit gives for the same file, the
// choice of a part from a library of several, and the files it refuses.
#include "tests/mainwindow/form1_fixture.h"

#include "engine/files/list_file.h"
#include "mainwindow/subcircuit_dialog.h"
#include "tests/app/batch_process.h"
#include "tests/file_problem_text.h"
#include "tests/graph/modal_dialog.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QRegularExpression>

#include <cmath>
#include <complex>

namespace bypass {
namespace {

using print_test::answerNextModalDialog;

// A one-port Z file of a series R-L-C, as a maker's measurement would give it.
std::string seriesRlcTouchstone(double c, double l, double r) {
    // The option line gives MHz, Z parameters and real/imaginary pairs. Touchstone scales Z values
    // by the reference resistance, so "R 1" lets the numbers below stand directly in ohms.
    std::string text = "! generated\n# MHZ Z RI R 1\n";
    // There are 301 points, 75 to a decade, from 1e5 Hz (i = 0) to 1e9 Hz (i = 300); i = 75 gives
    // 1 MHz.
    for (int i = 0; i <= 300; ++i) {
        const double hertz = 1e5 * std::pow(10.0, i / 75.0);
        const double w = 2 * pi * hertz;
        // The series impedance is R + j(wL - 1/(wC)). For the 100 nF and 0.4 nH used below, the
        // reactance changes sign near 25 MHz, well inside the sweep, so the capacitive side, the
        // resonance and the inductive side are all there to fit.
        const std::complex<double> z(r, w * l - 1 / (w * c));
        char line[128];
        // The division by 1e6 matches the MHZ of the option line. Twelve significant digits keep
        // rounding far below the tolerance of one part in a thousand that the fit is held to.
        std::snprintf(line, sizeof line, "%.12g %.12g %.12g\n", hertz / 1e6, z.real(), z.imag());
        text += line;
    }
    return text;
}

// Shared by the tests of the menu item. They put Option4 on, name a list file in Text7, queue the
// file dialog's answer, then call addPart() and look at the messages and at the list file on disk.
class AddPartTest : public Form1Test {
  public:
    // Triggers the menu item found by its object name, so a changed caption does not matter here.
    // The file dialog takes its answer from dialogAnswers during the trigger, so a test that
    // expects the dialog must queue the answer first. A failed ASSERT leaves this helper, not the
    // test.
    void addPart() {
        QAction* item =
            form->menuBar()->findChild<QAction*>(QStringLiteral("addPartFromMakersData"));
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
    // One entry: two pieces of 10 uF, 2.5 nH and 0.01 ohm, with the note "bulk". The text ends
    // with a newline, so an added line starts on a row of its own and the expected file is simply
    // this text plus that line.
    const std::string listText = "Parts\nstartdata\n2, 10, 2.5, 0.01, bulk\n";
};

// Follows a part through its changes of unit: 1e-7 F and 4e-10 H go into the maker's file, 0.1 uF
// and 0.4 nH are written to the list, and the list reader gives farads and henries back.
TEST_F(AddPartTest, AppendsTheFittedLineThatTheListReaderReadsBack) {
    const std::string list = write("bank.txt", listText);
    // The file's name matters: without its extension it becomes the note at the end of the added
    // line.
    const std::string part = write("GRM155-100n.s1p", seriesRlcTouchstone(1e-7, 4e-10, 0.02));
    click("Option4");
    type("Text7", QString::fromStdString(list));
    dialogAnswers.push_back(QString::fromStdString(part));
    addPart();

    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_EQ(dialogRequests[0].kind, FileDialogKind::Open);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("C = 0.1 uF, ESL = 0.4 nH, ESR = 0.02 ohm"), std::string::npos)
        << messages[0];
    EXPECT_EQ(messages[0].find("warning:"), std::string::npos);
    EXPECT_NE(messages[0].find("Added to \"" + list + "\":\n1, 0.1, 0.4, 0.02, GRM155-100n"),
              std::string::npos)
        << messages[0];

    // Reading the list with the program's own reader shows that the added line is valid input,
    // which a comparison of text alone would not. The comments stand before the entries in the
    // file, so they are read first from the same open file.
    ListFileOpen open = openListFile(list);
    ASSERT_EQ(messageOf(open.problem), "");
    std::string comments;
    ASSERT_TRUE(readListComments(*open.file, comments));
    auto bank = std::make_unique<CapacitorBank>();
    const ListEntries entries = readListEntries(*open.file, *bank);
    ASSERT_EQ(entries.error, "");
    // Entries count from 1: the "bulk" entry is number 1 and the added part is number 2, hence the
    // index 2 in the checks below.
    ASSERT_EQ(entries.valueCount, 2);
    EXPECT_EQ(bank->count[2], 1);
    EXPECT_NEAR(bank->capacitance[2], 1e-7, 1e-7 * 1e-3);
    EXPECT_NEAR(bank->inductance[2], 4e-10, 4e-10 * 1e-3);
    EXPECT_NEAR(bank->resistance[2], 0.02, 0.02 * 1e-3);
    // The space after the last comma belongs to the note as the reader returns it.
    EXPECT_EQ(bank->notes[2], " GRM155-100n");
    // The earlier entry is as it was, the new line in the file's own line ends.
    EXPECT_EQ(read(list).substr(0, listText.size()), listText);
    EXPECT_EQ(read(list).back(), '\n');
    EXPECT_EQ(read(list).find('\r'), std::string::npos);
}

// Two refusals in a row: first with Input Filename empty, then with a name that no file has. The
// list is checked before the part is asked for, so that nobody picks a part in vain.
TEST_F(AddPartTest, RefusesWithoutAListFileBeforeAskingForThePart) {
    click("Option4");
    addPart();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Input Filename"), std::string::npos) << messages[0];
    type("Text7", QString::fromStdString(path("missing.txt")));
    addPart();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find(path("missing.txt")), std::string::npos) << messages[1];
    EXPECT_NE(messages[1].find("No such file or directory"), std::string::npos) << messages[1];
    // Neither attempt reached the file dialog. The check after it makes sure that opening the list
    // to add to it did not create the missing file.
    EXPECT_TRUE(dialogRequests.empty());
    EXPECT_FALSE(std::filesystem::exists(path("missing.txt")));
}

// Spoils one file at a time. In the first row the list is good, but the part's second line has two
// numbers where a one-port needs a frequency, a real and an imaginary part. In the second row the
// part is good, but the list lacks its "startdata" line.
TEST_F(AddPartTest, RefusesAPartOrListItCannotUseAndLeavesTheListAsItWas) {
    const struct {
        const char* what;
        std::string list;
        std::string part;
        const char* reason;
    } cases[] = {
        {"malformed part", listText, "# MHZ Z RI R 50\n1 0.5\n", "line 2"},
        {"not a list", "no data line here\n", seriesRlcTouchstone(1e-7, 4e-10, 0.02), "startdata"},
    };
    click("Option4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::string list = write("bank.txt", c.list);
        const std::string part = write("part.s1p", c.part);
        // The field still holds the path typed in the previous round, so it is cleared before
        // typing. Text typed after the old path would name a different file.
        clearAndType("Text7", QString::fromStdString(list));
        dialogAnswers.push_back(QString::fromStdString(part));
        addPart();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.reason), std::string::npos) << messages[0];
        EXPECT_EQ(read(list), c.list);
    }
    // Cancelling the dialog adds nothing and says nothing.
    messages.clear();
    // An empty optional is the answer of a dialog that was cancelled.
    dialogAnswers.push_back(std::nullopt);
    addPart();
    EXPECT_TRUE(messages.empty());
}

// A maker's library: two parts (one a call of a ladder that is not a part of
// its own), with a test bench around them that the reader leaves alone.
const std::string library = "* A maker's library\n"
                            ".SUBCKT GRM155_100N 1 2\n"
                            "C1 1 a 100n\n"
                            "R1 a b 15m\n"
                            "L1 b 2 0.4nH\n"
                            "R2 1 c 10\n"
                            "C2 c b\n"
                            "+ 1.5nF\n"
                            ".ENDS\n"
                            ".subckt GRM31_10U 1 2\n"
                            "X1 1 2 core\n"
                            ".ends\n"
                            ".subckt core a b\n"
                            "C1 a m 10u\n"
                            "R1 m n 3m\n"
                            "L1 n b 0.8n\n"
                            "Rleak a b 100MEG\n"
                            ".ends\n";

// One part alone, behind the test bench a maker ships with it.
const std::string singlePart = "* 22 uF, 1206\n"
                               "V1 in 0 AC 1\n"
                               "X1 in 0 C1206_22U\n"
                               ".ac dec 10 1k 1g\n"
                               ".subckt C1206_22U p n\n"
                               "C1 p x 22uF\n"
                               "R1 x y 2.5mOhm\n"
                               "L1 y n 1.1nH\n"
                               "C2 p z 0.1u\n"
                               "R2 z y 0.2\n"
                               ".ends C1206_22U\n"
                               ".end\n";

// One row of the table below. The name becomes the end of the test's name, so it must be unique
// and made of letters and digits.
struct MakersFileCase {
    const char* name;
    const char* file;       // in the test's folder
    std::string contents;   // empty: the example part beside the program's sources
    const char* subcircuit; // the part picked from the library; empty: none is asked for
};

// The base fixture already is a googletest test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second testing::Test base.
class WindowAndBatchTest : public AddPartTest, public testing::WithParamInterface<MakersFileCase> {
  public:
    // What the batch program prints on standard output for its arguments.
    std::string batchOut(const std::string& arguments) {
        // The program runs in the test's folder. A bad exit code is reported with EXPECT because
        // ASSERT cannot be used in a function that returns a value; the caller then checks the
        // text it gets.
        const BatchRun run = runBatch(arguments, folder);
        EXPECT_EQ(run.exitCode, 0) << arguments << "\n" << run.err;
        return run.out;
    }
    static std::string quoted(const std::string& path) { return "'" + path + "'"; }
};

// Gives the same part to the window and to the batch program, with two lists that start out equal.
// The line printed by --fit must be the one the window added, and --append must leave the second
// list identical to the first.
TEST_P(WindowAndBatchTest, TheWindowAddsTheLineTheBatchProgramFits) {
    const MakersFileCase& c = GetParam();
    // A row without contents uses the file shipped in the examples folder; the others write theirs
    // into the test's folder.
    const std::string part = c.contents.empty() ? std::string(EXAMPLES_FOLDER) + "/" + c.file
                                                : write(c.file, c.contents);
    const std::string list = write("bank.txt", listText);
    const std::string batchList = write("batch-bank.txt", listText);
    click("Option4");
    type("Text7", QString::fromStdString(list));
    dialogAnswers.push_back(QString::fromStdString(part));
    std::vector<QString> offered;
    const bool asks = *c.subcircuit != '\0';
    if (asks) {
        // Set up before addPart(), because the choice of part is a modal dialog that keeps the
        // trigger from returning until it is answered. The names are recorded here and compared at
        // the end, when the dialog is gone.
        answerNextModalDialog([&](QDialog& dialog) {
            auto* names = dialog.findChild<QListWidget*>(QStringLiteral("subcircuits"));
            ASSERT_NE(names, nullptr);
            for (int row = 0; row < names->count(); ++row) {
                offered.push_back(names->item(row)->text());
            }
            const QList<QListWidgetItem*> found =
                names->findItems(QString::fromLatin1(c.subcircuit), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            names->setCurrentItem(found.front());
            dialog.accept();
        });
    }
    addPart();
    ASSERT_EQ(messages.size(), 1u);
    const std::string subckt = asks ? std::string(" --subckt ") + c.subcircuit : "";
    const std::string line = batchOut("--fit " + quoted(part) + subckt);
    // Must come before the next check: for an empty string find() returns npos and size() - 1
    // wraps round to the same value, so the test for a single line would pass with no line at all.
    ASSERT_FALSE(line.empty());
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line; // one line
    EXPECT_EQ(read(list), listText + line);
    // The message quotes the added line without its newline, hence the shortened substr.
    EXPECT_NE(messages[0].find("Added to \"" + list + "\":\n" + line.substr(0, line.size() - 1)),
              std::string::npos)
        << messages[0];
    // Added by the batch program, the list file is the same to the byte.
    batchOut("--fit " + quoted(part) + subckt + " --append " + quoted(batchList));
    EXPECT_EQ(read(batchList), read(list));
    if (asks) {
        // The library's parts, in file order: not the ladder they call.
        EXPECT_EQ(offered, (std::vector<QString>{"GRM155_100N", "GRM31_10U"}));
    }
}

// The library appears twice, once for a part with its elements in place and once for a part that
// calls a ladder. The single model appears under four file names, so that .cir, .MOD in capitals,
// .sub and .sp are all taken as SPICE models.
INSTANTIATE_TEST_SUITE_P(
    MakersFiles, WindowAndBatchTest,
    testing::Values(MakersFileCase{"OnePortTouchstone", "GRM155-100n.s1p",
                                   seriesRlcTouchstone(1e-7, 4e-10, 0.02), ""},
                    MakersFileCase{"TwoPortTouchstone", "example-100nF-0402.s2p", "", ""},
                    MakersFileCase{"LibraryFirstPart", "maker.lib", library, "GRM155_100N"},
                    MakersFileCase{"LibraryCalledLadder", "maker.lib", library, "GRM31_10U"},
                    MakersFileCase{"ModelWithTestBench", "c1206.cir", singlePart, ""},
                    MakersFileCase{"ModelInCapitals", "C1206.MOD", singlePart, ""},
                    MakersFileCase{"SubFile", "c1206.sub", singlePart, ""},
                    MakersFileCase{"SpFile", "c1206.sp", singlePart, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// With one subcircuit in the file there is nothing to choose, so no modal dialog is answered here.
// The points span seven decades, 1 kHz to 10 GHz, and 1401 = 7 x 200 + 1 counts both ends.
TEST_F(AddPartTest, AModelsPartIsNamedInTheMessageWithThePointsItWasFittedFrom) {
    const std::string list = write("bank.txt", listText);
    const std::string part = write("c1206.lib", singlePart);
    click("Option4");
    type("Text7", QString::fromStdString(list));
    dialogAnswers.push_back(QString::fromStdString(part));
    addPart();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(part + ": 1401 points from 1000 to 1e+10 Hz\n" + part +
                               " C1206_22U: C = "),
              std::string::npos)
        << messages[0];
    // The dialog offers both kinds of file in its first file type.
    ASSERT_EQ(dialogRequests.size(), 1u);
    const QStringList& filters = dialogRequests[0].nameFilters;
    ASSERT_FALSE(filters.isEmpty());
    // The filter is cut at spaces and parentheses and the patterns are compared whole: "Parts
    // (*.lib *.sp)" gives "*.lib" and "*.sp" among its pieces. A plain substring search would also
    // accept "*.sp" inside a longer pattern. Capitals are listed separately because the comparison
    // respects case.
    for (const char* pattern :
         {"*.s1p", "*.S2P", "*.lib", "*.mod", "*.sub", "*.cir", "*.sp", "*.LIB", "*.SP"}) {
        EXPECT_TRUE(filters[0]
                        .split(QRegularExpression(QStringLiteral("[ ()]")))
                        .contains(QString::fromLatin1(pattern)))
            << pattern << " in " << filters[0].toStdString();
    }
    EXPECT_EQ(filters.back(), QStringLiteral("All files (*)"));
    // The next time it proposes the file chosen.
    dialogAnswers.push_back(std::nullopt);
    addPart();
    ASSERT_EQ(dialogRequests.size(), 2u);
    EXPECT_EQ(dialogRequests[1].proposedPath.toStdString(), part);
}

TEST_F(AddPartTest, ModelsTheReaderRefusesAreNamedWithTheirLineAndNothingIsWritten) {
    const struct {
        const char* what;
        const char* file;
        std::string model;
        const char* where;
    } cases[] = {
        {"diode", "bad.sub", ".subckt c 1 2\nR1 1 a 1m\nD1 a 2 dmod\n.ends\n",
         "bad.sub\", line 3: the element \"D1\" is a diode"},
        {"zero value", "zero.lib", ".subckt c 1 2\nC1 1 a 0\nL1 a 2 1n\n.ends\n",
         "zero.lib\", line 2: "},
        {"not a number", "nan.mod", ".subckt c 1 2\nC1 1 a 1u\nL1 a 2 abc\n.ends\n",
         "nan.mod\", line 3: "},
        {"no subcircuit", "empty.cir", "* nothing here\nR1 1 0 1k\n",
         "empty.cir\", line 2: the file holds no subcircuit (.SUBCKT)"},
        {"three ports", "three.sp", ".subckt c 1 2 3\nC1 1 2 1u\nL1 2 3 1n\nR1 3 1 1m\n.ends\n",
         "three.sp\", line 1: the subcircuit \"c\" has 3 ports"},
        {"dangling node", "dangle.lib", ".subckt c 1 2\nC1 1 2 1u\nL1 1 x 1n\n.ends\n",
         "dangle.lib\", line 3: the element \"L1\""},
    };
    click("Option4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const std::string list = write("bank.txt", listText);
        const std::string part = write(c.file, c.model);
        clearAndType("Text7", QString::fromStdString(list));
        dialogAnswers.push_back(QString::fromStdString(part));
        addPart();
        ASSERT_EQ(messages.size(), 1u);
        // Searching backwards from position 0 can match at the very start and nowhere else, so
        // this checks how the message begins.
        EXPECT_EQ(messages[0].rfind("Error in SPICE model file \"", 0), 0u) << messages[0];
        // The expected text starts with the end of the file's name and its closing quote, which
        // ties the line number to the part and not to the list.
        EXPECT_NE(messages[0].find(c.where), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].find("Added to"), std::string::npos) << messages[0];
        EXPECT_EQ(read(list), listText);
    }
}

TEST_F(AddPartTest, CancellingTheChoiceOfPartAddsNothingAndSaysNothing) {
    const std::string list = write("bank.txt", listText);
    const std::string part = write("maker.lib", library);
    click("Option4");
    type("Text7", QString::fromStdString(list));
    dialogAnswers.push_back(QString::fromStdString(part));
    bool asked = false;
    // Records that the dialog came up. Without it the test would also pass if the choice were
    // skipped, since an empty message list and an unchanged file look the same then.
    answerNextModalDialog([&](QDialog& dialog) {
        asked = true;
        auto* heading = dialog.findChild<QLabel*>(QStringLiteral("heading"));
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->text().contains(QString::fromStdString(part)))
            << heading->text().toStdString();
        dialog.reject();
    });
    addPart();
    EXPECT_TRUE(asked);
    // The text after << is evaluated when the check fails, that is when there is a message, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(read(list), listText);
}

// A ladder of `sections` R-L sections with a C to the second port after
// each: a model whose 1401 points take a while to compute.
std::string longLadder(int sections) {
    std::string text = ".subckt LONG 1 2\n";
    std::string from = "1";
    // Sections are chained through "from": longLadder(2) gives R0 from 1 to m0, L0 from m0 to n0
    // and C0 from n0 to 2, then R1 from n0 to m1, and so on. Fifty sections make 150 elements and
    // 100 inner nodes.
    for (int i = 0; i < sections; ++i) {
        const std::string middle = "m" + std::to_string(i);
        const std::string to = "n" + std::to_string(i);
        text += "R" + std::to_string(i) + " " + from + " " + middle + " 1m\n";
        text += "L" + std::to_string(i) + " " + middle + " " + to + " 0.1n\n";
        text += "C" + std::to_string(i) + " " + to + " 2 1u\n";
        from = to;
    }
    return text + ".ends\n";
}

TEST_F(AddPartTest, EscapeStopsAModelsFitUnderTheProgressBarAndNothingIsAdded) {
    // With no delay the bar shows at once, so the test does not depend on how long the fit takes
    // on a given machine.
    form->setProgressDelay(0);
    const std::string list = write("bank.txt", listText);
    const std::string part = write("long.lib", longLadder(50));
    click("Option4");
    type("Text7", QString::fromStdString(list));
    dialogAnswers.push_back(QString::fromStdString(part));
    auto* bar = control<QProgressBar>("RunProgress");
    auto* hint = control<QLabel>("RunStopHint");
    bool barShown = false;
    QString hintShown;
    // The first time the fit lets the window repaint.
    QTimer::singleShot(0, [&] {
        // Runs inside addPart(), when the fit handles events. The bar and the hint are read here
        // because both are hidden again by the time addPart() returns; Escape follows in the same
        // step, while the fit is still under way.
        barShown = bar->isVisible();
        hintShown = hint->text();
        QTest::keyClick(form.get(), Qt::Key_Escape);
    });
    addPart();
    EXPECT_TRUE(barShown);
    EXPECT_EQ(hintShown, QStringLiteral("Esc stops the fit"));
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(read(list), listText);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(hint->isVisible());
    // A wait cursor left on the override stack would stay over the whole program after a stopped
    // fit.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Needs no main window: the dialog is built directly and not shown. chosen() is an index into the
// names as given, not a row among those still shown, so filtering must not shift it.
TEST(SubcircuitDialog, TheFindFieldNarrowsTheNamesAndOkTakesOnlyAShownOne) {
    const std::vector<std::string> names{"GRM155R71C104KA88", "GRM188R61A106ME69",
                                         "GRM155R61A105KE15", "C0402X7R"};
    SubcircuitDialog dialog(QStringLiteral("murata.lib"), names);
    auto* filter = dialog.findChild<QLineEdit*>(QStringLiteral("filter"));
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("subcircuits"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(buttons, nullptr);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // The first name is chosen at first.
    EXPECT_EQ(dialog.chosen(), std::optional<size_t>(0));
    EXPECT_TRUE(ok->isEnabled());

    QTest::keyClicks(filter, QStringLiteral("r61a"));
    std::vector<QString> shown;
    for (int row = 0; row < list->count(); ++row) {
        // The filter hides rows and does not remove them, so the list still has four and the
        // hidden ones are skipped here.
        if (!list->item(row)->isHidden()) {
            shown.push_back(list->item(row)->text());
        }
    }
    // The lower-case "r61a" matches inside names 1 and 2 whatever their case; names 0 and 3 do not
    // contain it.
    EXPECT_EQ(shown, (std::vector<QString>{"GRM188R61A106ME69", "GRM155R61A105KE15"}));
    // The chosen name was filtered away: the first one shown is chosen.
    EXPECT_EQ(dialog.chosen(), std::optional<size_t>(1));
    // Down in the Find field moves to the next name shown.
    QTest::keyClick(filter, Qt::Key_Down);
    EXPECT_EQ(dialog.chosen(), std::optional<size_t>(2));
    // The Down key moves the choice while the typing stays in the field, so the filter text must
    // be untouched.
    EXPECT_EQ(filter->text(), QStringLiteral("r61a"));
    auto* count = dialog.findChild<QLabel*>(QStringLiteral("shownCount"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("2 of 4 parts"));

    filter->clear();
    QTest::keyClicks(filter, QStringLiteral("nothing like it"));
    // With no name shown there is no choice at all, not index 0, and OK is disabled so that the
    // dialog cannot be accepted without a part.
    EXPECT_EQ(dialog.chosen(), std::nullopt);
    EXPECT_FALSE(ok->isEnabled());
}

} // namespace
} // namespace bypass
