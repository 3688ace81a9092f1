// "Optimise...": the search from the File menu through the dialog's real
// widgets, to an optimum, its table and list file and a run of it on the
// graph; a long search stopped by Escape; the fields' refusals.
#include "engine/net/power_net.h"
#include "engine/sweep/worker_pool.h"
#include "graph/graph_readout.h"
#include "mainwindow/optimise_dialog.h"
#include "tests/graph/modal_dialog.h"
#include "tests/mainwindow/form1_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace bypass {
namespace {

using print_test::answerNextModalDialog;

// Four parts, up to six of each; against the mask below over 3e5 .. 5e8 Hz
// the fewest that hold it are 2 + 6 + 3 (the batch program's tests find the
// same, and the engine's tests check such answers against brute force).
const char* const libraryText = "Candidates\r\nstartdata\r\n"
                                "6, 10, 2, 0.005, bulk 10u\r\n"
                                "6, 1, 0.8, 0.01, mid 1u\r\n"
                                "6, 0.1, 0.5, 0.02, small 100n\r\n"
                                "6, 0.01, 0.4, 0.05, tiny 10n\r\n";
const char* const maskText = "frequency_Hz, ohm\n1e6, 0.02\n1e8, 0.2\n";
const char* const chosenListText = "Candidates\r\nstartdata\r\n"
                                   "2, 10, 2, 0.005, bulk 10u\r\n"
                                   "6, 1, 0.8, 0.01, mid 1u\r\n"
                                   "0, 0.1, 0.5, 0.02, small 100n\r\n"
                                   "3, 0.01, 0.4, 0.05, tiny 10n\r\n";

// Sixteen parts from 10 nF to 100 uF, up to sixty of each, against 3
// milliohm: a search of minutes (eight of them are proven within a second).
std::string longLibraryText() {
    return "Sixteen types\r\nstartdata\r\n"
           "60, 100, 3, 0.003\r\n60, 47, 2, 0.003\r\n60, 22, 1.5, 0.004\r\n"
           "60, 15, 1.2, 0.004\r\n60, 10, 1, 0.005\r\n60, 6.8, 0.9, 0.005\r\n"
           "60, 4.7, 0.8, 0.006\r\n60, 2.2, 0.7, 0.008\r\n60, 1, 0.6, 0.01\r\n"
           "60, 0.68, 0.55, 0.012\r\n60, 0.47, 0.5, 0.015\r\n60, 0.22, 0.45, 0.018\r\n"
           "60, 0.1, 0.4, 0.02\r\n60, 0.047, 0.35, 0.03\r\n60, 0.022, 0.32, 0.035\r\n"
           "60, 0.01, 0.3, 0.04\r\n";
}

class OptimiseDialogTest : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        library = write("lib.txt", libraryText);
        mask = write("mask.csv", maskText);
    }

    template <typename Widget> static Widget* part(QDialog& dialog, const char* name) {
        auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void fill(QDialog& dialog, const char* name, const std::string& value) {
        QLineEdit* field = part<QLineEdit>(dialog, name);
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(value));
    }
    static void press(QDialog& dialog, const char* name) {
        QTest::mouseClick(part<QPushButton>(dialog, name), Qt::LeftButton);
    }
    static bool waitForEnd(OptimiseDialog& dialog) {
        return QTest::qWaitFor([&dialog] { return !dialog.isSearching(); }, 60000);
    }
    // The table as (entry, count) pairs, row by row.
    static std::vector<std::pair<int, int>> tableCounts(QDialog& dialog) {
        std::vector<std::pair<int, int>> rows;
        auto* table = part<QTableWidget>(dialog, "parts");
        for (int row = 0; row < table->rowCount(); ++row) {
            rows.emplace_back(table->item(row, 0)->text().toInt(),
                              table->item(row, 1)->text().toInt());
        }
        return rows;
    }
    static std::string summaryOf(QDialog& dialog) {
        return part<QLabel>(dialog, "summary")->text().toStdString();
    }

    std::string library, mask;
};

TEST_F(OptimiseDialogTest, FindsTheOptimumSavesTheListAndShowsItOnTheGraph) {
    type("Text8", QString::fromStdString(path("report.txt")));
    const std::string chosen = path("chosen.txt");
    bool answered = false;
    answerNextModalDialog([&](QDialog& modal) {
        auto* dialog = qobject_cast<OptimiseDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Optimise"));
        // The band starts as the main window's sweep.
        EXPECT_EQ(part<QLineEdit>(modal, "fromHz")->text(), QStringLiteral("1e+06"));
        EXPECT_EQ(part<QLineEdit>(modal, "toHz")->text(), QStringLiteral("1e+09"));
        fill(modal, "library", library);
        fill(modal, "fromHz", "3e5");
        fill(modal, "toHz", "5e8");
        fill(modal, "mask", mask);
        press(modal, "start");
        // A search this small may be over before the click returns: Start
        // is held back exactly while one goes on (a long search checks it
        // below), whichever it is now.
        EXPECT_EQ(part<QPushButton>(modal, "start")->isEnabled(), !dialog->isSearching());
        ASSERT_TRUE(waitForEnd(*dialog));
        EXPECT_TRUE(part<QPushButton>(modal, "start")->isEnabled());
        // The band reaches past the mask's points, where it is held.
        EXPECT_TRUE(
            part<QLabel>(modal, "problem")
                ->text()
                .startsWith(QStringLiteral("Warning: the band reaches past the target mask")));
        const std::string summary = summaryOf(modal);
        EXPECT_NE(summary.find("Status: optimal\nObjective: count = 11, lower bound 11"),
                  std::string::npos)
            << summary;
        EXPECT_NE(summary.find("Worst margin: |Z| / target = "), std::string::npos) << summary;
        EXPECT_EQ(tableCounts(modal), (std::vector<std::pair<int, int>>{{1, 2}, {2, 6}, {4, 3}}));
        auto* table = part<QTableWidget>(modal, "parts");
        EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("0.01"));
        EXPECT_EQ(table->item(2, 5)->text(), QStringLiteral("tiny 10n"));

        // Saved as a list file: every library entry, with its chosen count.
        dialogAnswers.push_back(QString::fromStdString(chosen));
        press(modal, "useAsListFile");
        EXPECT_EQ(read(chosen), chosenListText);
        ASSERT_FALSE(dialogRequests.empty());
        EXPECT_EQ(dialogRequests.back().kind, FileDialogKind::Save);
        // Never over the library it came from.
        dialogAnswers.push_back(QString::fromStdString(library));
        press(modal, "useAsListFile");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find("it is an input of this search"), std::string::npos);
        EXPECT_EQ(read(library), libraryText);
        messages.clear();

        press(modal, "showOnGraph"); // the list is saved already: no dialog
        EXPECT_FALSE(dialog->isVisible());
        answered = true;
    });
    auto* item = form->findChild<QAction*>(QStringLiteral("optimise"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(dialogAnswers.empty());
    // "Show on graph" is a list-file run of the saved bank.
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(text("Text7"), QString::fromStdString(chosen));
    // The window is in file mode as if the user had chosen it: the list
    // file's row shows, the internal bank's rows do not.
    EXPECT_FALSE(control<QWidget>("Text7")->isHidden());
    EXPECT_TRUE(control<QWidget>("Text1")->isHidden());
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    // Every library entry is read, the unused one with its count 0: 2 x 10 +
    // 6 x 1 + 3 x 0.01 uF.
    EXPECT_EQ(text("Text4"), " 4");
    EXPECT_EQ(text("Text3"), " 26.03");
}

// With a net file the answer holds the target in that net, and the run that
// shows it sweeps the same net: its curve is the impedance that was proven.
TEST_F(OptimiseDialogTest, ShowOnGraphRunsTheBankInTheNetItWasFoundFor) {
    type("Text8", QString::fromStdString(path("report.txt")));
    const std::string net = write("board.toml", "[mounting]\ninductance_h = 2e-10\n");
    const std::string chosen = path("chosen.txt");
    std::string summary;
    answerNextModalDialog([&](QDialog& modal) {
        auto* dialog = qobject_cast<OptimiseDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        fill(modal, "library", library);
        fill(modal, "fromHz", "3e5");
        fill(modal, "toHz", "5e8");
        fill(modal, "mask", mask);
        fill(modal, "net", net);
        press(modal, "start");
        ASSERT_TRUE(waitForEnd(*dialog));
        summary = summaryOf(modal);
        // The mounting inductance asks for more than the bank alone (11).
        EXPECT_NE(summary.find("Status: optimal\nObjective: count = 13"), std::string::npos)
            << summary;
        dialogAnswers.push_back(QString::fromStdString(chosen));
        press(modal, "showOnGraph");
        EXPECT_FALSE(dialog->isVisible());
    });
    form->findChild<QAction*>(QStringLiteral("optimise"))->trigger();
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_EQ(form->drawnCurves().size(), 1u);
    const DrawnCurve& curve = form->drawnCurves().front();
    ASSERT_TRUE(curve.net);
    EXPECT_EQ(curve.net->effectiveBank.inductance[1], 2e-9 + 2e-10);
    // At the frequency the answer names as its worst, the curve's |Z| is the
    // net's, and it is the margin the answer states against the mask.
    const std::string marker = "Worst margin: |Z| / target = ";
    const size_t at = summary.find(marker);
    ASSERT_NE(at, std::string::npos) << summary;
    const double ratio = std::stod(summary.substr(at + marker.size()));
    const size_t hz = summary.find(" at ", at);
    ASSERT_NE(hz, std::string::npos) << summary;
    const double hertz = std::stod(summary.substr(hz + 4));
    const GraphReadout readout = readGraphAt(form->drawnCurves(), hertz);
    ASSERT_EQ(readout.curves.size(), 1u);
    EXPECT_NEAR(readout.curves[0].impedance.magnitudeOhms,
                std::abs(netImpedance(*curve.net, hertz * (2 * pi))), 1e-12);
    EXPECT_LE(ratio, 1.0);
    // 5e8 Hz is past the mask's last point, where it keeps 0.2 ohm.
    if (hertz >= 1e8) {
        EXPECT_NEAR(readout.curves[0].impedance.magnitudeOhms / 0.2, ratio, 1e-5);
    }
}

TEST_F(OptimiseDialogTest, EscapeStopsALongSearchWithItsGapAndThenCloses) {
    const std::string longLibrary = write("long.txt", longLibraryText());
    WorkerPool pool(2);
    OptimiseDialog dialog(&pool, form.get());
    dialog.show();
    fill(dialog, "library", longLibrary);
    fill(dialog, "fromHz", "1e5");
    fill(dialog, "toHz", "1e8");
    fill(dialog, "target", "0.003");
    press(dialog, "start");
    ASSERT_TRUE(dialog.isSearching());
    EXPECT_FALSE(part<QPushButton>(dialog, "start")->isEnabled());
    EXPECT_TRUE(part<QProgressBar>(dialog, "progress")->isVisible());
    EXPECT_EQ(part<QPushButton>(dialog, "cancel")->text(), QStringLiteral("Cancel"));
    // The progress line names the best so far and its bound as they come.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return part<QLabel>(dialog, "progressText")->text().contains(QStringLiteral("Best"));
        },
        20000));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitForEnd(dialog));
    EXPECT_TRUE(dialog.isVisible()); // stopped, not closed: the result shows
    const std::string summary = summaryOf(dialog);
    EXPECT_NE(summary.find("Status: feasible"), std::string::npos) << summary;
    EXPECT_NE(summary.find("(gap "), std::string::npos) << summary;
    EXPECT_FALSE(tableCounts(dialog).empty());
    // A stopped search writes no file.
    EXPECT_FALSE(part<QPushButton>(dialog, "useAsListFile")->isEnabled());
    EXPECT_FALSE(part<QPushButton>(dialog, "showOnGraph")->isEnabled());
    EXPECT_EQ(part<QPushButton>(dialog, "cancel")->text(), QStringLiteral("Close"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptimiseDialogTest, ATimeLimitEndsTheSearchAsCancelDoes) {
    const std::string longLibrary = write("long.txt", longLibraryText());
    OptimiseDialog dialog(nullptr, form.get());
    dialog.show();
    fill(dialog, "library", longLibrary);
    fill(dialog, "fromHz", "1e5");
    fill(dialog, "toHz", "1e8");
    fill(dialog, "target", "0.003");
    fill(dialog, "timeLimit", "0.3");
    press(dialog, "start");
    ASSERT_TRUE(waitForEnd(dialog));
    const std::string summary = summaryOf(dialog);
    EXPECT_TRUE(summary.find("Status: feasible") == 0 || summary.find("Status: unknown") == 0)
        << summary;
}

struct FieldRefusal {
    const char* name;
    std::vector<std::pair<const char*, std::string>> fields;
    const char* problem; // the start of the message
};

void PrintTo(const FieldRefusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class OptimiseRefusal : public OptimiseDialogTest,
                        public testing::WithParamInterface<FieldRefusal> {};

TEST_P(OptimiseRefusal, SaysWhyAndStartsNothing) {
    OptimiseDialog dialog(nullptr, form.get());
    dialog.show();
    fill(dialog, "library", library);
    fill(dialog, "fromHz", "1e5");
    fill(dialog, "toHz", "1e8");
    fill(dialog, "target", "0.02");
    for (const auto& [name, value] : GetParam().fields) {
        fill(dialog, name, value == "@missing" ? path("missing.txt") : value);
    }
    press(dialog, "start");
    EXPECT_FALSE(dialog.isSearching());
    const std::string problem = part<QLabel>(dialog, "problem")->text().toStdString();
    EXPECT_EQ(problem.rfind(GetParam().problem, 0), 0u) << problem;
    EXPECT_TRUE(tableCounts(dialog).empty());
    EXPECT_FALSE(part<QPushButton>(dialog, "useAsListFile")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptimiseRefusal,
    testing::Values(
        FieldRefusal{"NoLibrary", {{"library", ""}}, "Choose the library"},
        FieldRefusal{"MissingLibrary", {{"library", "@missing"}}, "Cannot open"},
        FieldRefusal{"BandNotANumber", {{"fromHz", "1 MHz"}}, "The band's F1 \"1 MHz\" is not"},
        FieldRefusal{
            "BandFalling", {{"fromHz", "1e8"}, {"toHz", "1e6"}}, "The band's F1 must be below F2"},
        FieldRefusal{"BandTooLow", {{"fromHz", "1e4"}}, "The band must lie within"},
        FieldRefusal{"NoTarget", {{"target", ""}}, "The target impedance is missing"},
        FieldRefusal{"MaskMissing", {{"mask", "@missing"}}, "Cannot open"},
        FieldRefusal{"MaxTotalZero", {{"maxTotal", "0"}}, "The maximum total \"0\" must be"},
        FieldRefusal{"TimeLimitZero", {{"timeLimit", "0"}}, "The time limit \"0\" must be"}));

} // namespace
} // namespace bypass
