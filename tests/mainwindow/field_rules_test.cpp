// The rules that keep the main window's fields consistent while they are
// edited: the two mode switches, the total capacitance, the target field, the
// Browse dialogs and the Start caption reset.
#include "tests/mainwindow/form1_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <functional>

namespace bypass {
namespace {

using FieldRulesTest = Form1Test;

// One control and whether it should be visible in each mode.
struct ModeRow {
    const char* name;
    bool internalMode; // shown in internal mode
    bool fileMode;     // shown in file mode
};

// The table holds while Check1 is unticked: ticking it in file mode shows Text10, which is listed
// here as hidden in both modes.
const ModeRow modeRows[] = {
    {"Label2", true, false},  {"Text1", true, false},   {"Label6", true, false},
    {"Label3", true, false},  {"Text2", true, false},   {"Label7", true, false},
    {"Label5", true, true},   {"Text4", true, true},    {"Label8", true, true},
    {"Label11", false, true}, {"Text7", false, true},   {"Command3", false, true},
    {"Label12", true, true},  {"Text8", true, true},    {"Command4", true, true},
    {"Check1", false, true},  {"Text10", false, false}, {"Label4", true, true},
    {"Text3", true, true},    {"Frame1", true, true},   {"Frame2", true, true},
    {"Frame3", true, true},   {"Text9", true, true},    {"Text5", true, true},
    {"Text6", true, true},    {"Label9", false, false}, {"Label10", false, false},
};

// The form must be on screen, since isVisible() is false for any child of a hidden window. The
// ASSERT leaves only this helper, so the calling test goes on after a missing control.
void expectMode(QWidget* form, bool fileMode) {
    for (const ModeRow& row : modeRows) {
        auto* widget = form->findChild<QWidget*>(QString::fromLatin1(row.name));
        ASSERT_NE(widget, nullptr) << row.name;
        EXPECT_EQ(widget->isVisible(), fileMode ? row.fileMode : row.internalMode)
            << row.name << (fileMode ? " in file mode" : " in internal mode");
    }
}

TEST_F(FieldRulesTest, SwitchingModesShowsTheRowsOfEachModeAndRelabels) {
    click("Option4");
    EXPECT_EQ(form->currentSettings().mode, RunMode::ListFile);
    expectMode(form.get(), true);
    EXPECT_EQ(control<QLabel>("Label5")->text(), "Number of Capacitor Values");
    EXPECT_EQ(control<QLabel>("Label8")->text(), "Min = 2, Max = 500");

    click("Option3");
    EXPECT_EQ(form->currentSettings().mode, RunMode::InternalBank);
    expectMode(form.get(), false);
    EXPECT_EQ(control<QLabel>("Label5")->text(), "Value for R (Ohms)");
    // After a switch the hint is spelled as the switch writes it, not as at start-up.
    EXPECT_EQ(control<QLabel>("Label8")->text(), "Must be non-Zero");
}

TEST_F(FieldRulesTest, SwitchingToFileModeAndBackKeepsEveryTypedValue) {
    const std::vector<std::pair<const char*, QString>> typed{
        {"Text1", "12"},  {"Text2", "3"},    {"Text4", "0.02"}, {"Text7", "/tmp/in.txt"},
        {"Text8", "out"}, {"Text10", "0.5"}, {"Text5", "Max"},  {"Text6", "7.5"},
    };
    // setText replaces whatever the field held, while the fixture's type() adds keys to it.
    for (const auto& [name, value] : typed) {
        box(name)->setText(value);
    }
    control<QPlainTextEdit>("Text9")->setPlainText("line one\nline two");
    // Twelve values sum to .290417 and three capacitors of each give .871251, shown as .8713.
    // Pinning the total first proves that the comparison after the switches is not between two
    // blanks.
    const QString total = text("Text3");
    ASSERT_EQ(total, ".8713");

    click("Option4");
    // Ticking Check1 on the way takes Text10 through being shown and hidden as well. The last
    // click ends in internal mode, where both must be out of sight.
    click("Check1");
    click("Option3");
    click("Option4");
    click("Option3");

    for (const auto& [name, value] : typed) {
        EXPECT_EQ(text(name), value) << name;
    }
    EXPECT_EQ(text("Text3"), total);
    EXPECT_EQ(control<QPlainTextEdit>("Text9")->toPlainText(), "line one\nline two");
    EXPECT_FALSE(control<QWidget>("Check1")->isVisible());
    EXPECT_FALSE(control<QWidget>("Text10")->isVisible());
}

// Text10 and Command5 are visible only in file mode with Check1 ticked. The tick and the typed
// number both outlive being hidden, so each return to file mode must bring back the view that
// matches the tick.
TEST_F(FieldRulesTest, TargetTickSurvivesTheSwitchAndShowsItsFieldAgain) {
    click("Option4");
    auto* check1 = control<QCheckBox>("Check1");
    click("Check1");
    EXPECT_TRUE(check1->isChecked());
    EXPECT_TRUE(box("Text10")->isVisible());
    type("Text10", "0.1");

    click("Option3");
    EXPECT_FALSE(check1->isVisible());
    EXPECT_FALSE(box("Text10")->isVisible());
    click("Option4");
    EXPECT_TRUE(check1->isVisible());
    EXPECT_TRUE(check1->isChecked());
    // The value the next run draws is in view, with its button.
    EXPECT_TRUE(box("Text10")->isVisible());
    EXPECT_TRUE(control<QWidget>("Command5")->isVisible());
    EXPECT_EQ(text("Text10"), "0.1");
    EXPECT_TRUE(form->currentSettings().targetLineTicked);

    click("Check1"); // untick: hidden, and not drawn
    EXPECT_FALSE(box("Text10")->isVisible());
    EXPECT_FALSE(control<QWidget>("Command5")->isVisible());
    click("Option3");
    click("Option4"); // unticked: stays hidden
    EXPECT_FALSE(box("Text10")->isVisible());
    click("Check1"); // tick again: shown with the number kept
    EXPECT_TRUE(box("Text10")->isVisible());
    EXPECT_EQ(text("Text10"), "0.1");
}

// The texts typed into Text1 and Text2, and the text then expected in Text3. A total of zero reads
// as a lone "." and there is no zero before the decimal point.
struct TotalCase {
    const char* values;
    const char* caps;
    const char* total;
};

class TotalCapacitance : public Form1Test, public testing::WithParamInterface<TotalCase> {};

TEST_P(TotalCapacitance, FollowsTheTypedNumbers) {
    const TotalCase& c = GetParam();
    // The number of capacitors goes in first, so it is already there when each key in Text1
    // changes the count.
    type("Text2", QString::fromLatin1(c.caps));
    type("Text1", QString::fromLatin1(c.values));
    EXPECT_EQ(text("Text3"), QString::fromLatin1(c.total));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TotalCapacitance,
    testing::Values(TotalCase{"2", "1", ".101"}, TotalCase{"3", "10", "1.11"},
                    TotalCase{"2.5", "1", ".1046"}, TotalCase{"3", "4", ".444"},
                    TotalCase{"", "1", "."},         // no values
                    TotalCase{"abc", "1", "."},      // no leading number reads 0
                    TotalCase{"3", "", "."},         // no capacitors of each value
                    TotalCase{"3", "0", "."},        // the same, typed
                    TotalCase{"-4", "1", "."},       // a negative count makes no values
                    TotalCase{" 1 2", "1", ".2904"}, // blanks are ignored inside the number
                    TotalCase{"500", "1", "10.7779"},
                    // Beyond the bank's 500 slots the sum stops at the last slot.
                    TotalCase{"1000", "1", "19.5737"}));

// A count of exactly 1 leaves Text3 alone, so the field keeps whatever total came before: "." on
// the way up to 12 and .2904 on the way back down. The count in the run state still follows each
// key.
TEST_F(FieldRulesTest, TypingTwelveRecomputesOnlyOnceTheCountIsNotOne) {
    type("Text2", "1");
    ASSERT_EQ(text("Text3"), ".");
    type("Text1", "1");
    EXPECT_EQ(form->runState().valueCount, 1);
    EXPECT_EQ(text("Text3"), ".") << "for one value the total is left as it was";
    type("Text1", "2");
    EXPECT_EQ(form->runState().valueCount, 12);
    EXPECT_EQ(text("Text3"), ".2904");

    // Deleting back to "1" keeps the total of 12 values.
    QTest::keyClick(box("Text1"), Qt::Key_Backspace);
    EXPECT_EQ(text("Text1"), "1");
    EXPECT_EQ(text("Text3"), ".2904");
    // An empty field is not a count of 1, so the total is worked out again and comes to nothing.
    QTest::keyClick(box("Text1"), Qt::Key_Backspace);
    EXPECT_EQ(text("Text3"), ".");
}

// The arrays are read from slot 1, so with three values slot 3 is the last. Each tolerance is one
// part in 10^8 of the value expected. Text2 stays empty, which shows that the rebuild does not
// wait for it.
TEST_F(FieldRulesTest, TheCountRebuildsTheBanksCapacitancesAndInductances) {
    type("Text1", "3");
    const CapacitorBank& bank = form->runState().bank;
    EXPECT_NEAR(bank.capacitance[1], 0.1e-6, 1e-15);
    EXPECT_NEAR(bank.capacitance[2], 0.01e-6, 1e-16);
    EXPECT_NEAR(bank.inductance[3], 0.1e-9, 1e-18);
    EXPECT_EQ(bank.count[1], 0) << "counts belong to the run, not to the field rule";
}

// Each Browse proposes the file it chose last, so the report's dialog never
// opens on the list file just picked (nor the list's on a report).
TEST_F(FieldRulesTest, EachBrowseProposesItsOwnLastFileAndCancelLeavesTheField) {
    click("Option4");
    type("Text7", "typed-list.txt");
    type("Text8", "typed-report.txt");

    // The fixture takes one answer per dialog and fails the test when none is left, so the answers
    // must match the clicks in number and order.
    dialogAnswers = {std::nullopt, std::nullopt};
    click("Command3");
    click("Command4");
    EXPECT_EQ(text("Text7"), "typed-list.txt");
    EXPECT_EQ(text("Text8"), "typed-report.txt");

    // The first two answers are used up by now, so this starts a new queue. The recorded requests
    // are not cleared, and the two rounds add up to six.
    dialogAnswers = {QString("/data/pcb/report.txt"), QString("/data/pcb/list.txt"), std::nullopt,
                     QString("/data/pcb/list2.txt")};
    click("Command4");
    EXPECT_EQ(text("Text8"), "/data/pcb/report.txt");
    click("Command3");
    EXPECT_EQ(text("Text7"), "/data/pcb/list.txt");
    click("Command4"); // cancelled: it still proposes the report
    click("Command3");

    // This has to be an ASSERT, because the loop below indexes the requests by the expected count.
    ASSERT_EQ(dialogRequests.size(), 6u);
    // The first four proposals are empty: neither typed paths nor cancelled dialogs are
    // remembered, and the report just chosen is not offered to the list's dialog. Only the last
    // two repeat an earlier choice, each its own.
    const std::vector<std::pair<FileDialogKind, QString>> expected{
        {FileDialogKind::Open, ""},
        {FileDialogKind::Save, ""},
        {FileDialogKind::Save, ""},
        {FileDialogKind::Open, ""},
        {FileDialogKind::Save, "/data/pcb/report.txt"},
        {FileDialogKind::Open, "/data/pcb/list.txt"},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(dialogRequests[i].kind, expected[i].first) << "dialog " << i;
        EXPECT_EQ(dialogRequests[i].proposedPath, expected[i].second) << "dialog " << i;
    }
    EXPECT_EQ(text("Text7"), "/data/pcb/list2.txt");
    EXPECT_EQ(text("Text8"), "/data/pcb/report.txt");
}

// A control, something done to it, and whether that must put the Start caption back. The action
// receives the running fixture, so one table can mix clicks, typing and dialogs.
struct CaptionCase {
    const char* name;
    std::function<void(Form1Test&)> action;
    bool resets;
};

class StartCaptionReset : public Form1Test, public testing::WithParamInterface<CaptionCase> {};

TEST_P(StartCaptionReset, PutsBackStartOnlyForTheInputsOfARun) {
    const CaptionCase& c = GetParam();
    click("Option4"); // every control reachable
    click("Check1");
    // Set after the two clicks above, because choosing Option4 itself resets the caption. The text
    // is only a marker: no run is started.
    control<QPushButton>("Command1")->setText("Running");
    c.action(*this);
    EXPECT_EQ(control<QPushButton>("Command1")->text(), c.resets ? "&Start" : "Running");
}

// The lambda keeps the pointer and not a copy of the name, so callers must pass string literals or
// other text that lasts until the tests run.
CaptionCase clicking(const char* name, bool resets) {
    return {name, [name](Form1Test& t) { t.click(name); }, resets};
}
CaptionCase typingInto(const char* name, bool resets) {
    return {name, [name](Form1Test& t) { t.type(name, "5"); }, resets};
}
// The click alone resets the caption, even when no file is chosen. The single empty answer stands
// for the user cancelling the one dialog that opens.
CaptionCase cancellingBrowse(const char* name) {
    return {name,
            [name](Form1Test& t) {
                t.dialogAnswers = {std::nullopt};
                t.click(name);
            },
            true};
}

// The control's name becomes the test's name, and GoogleTest needs those to be unique and free of
// punctuation, so a control can appear only once in this table.
INSTANTIATE_TEST_SUITE_P(
    Table, StartCaptionReset,
    testing::Values(
        // Every option button, the selected ones included.
        clicking("Option11", true), clicking("Option1", true), clicking("Option2", true),
        clicking("Option5", true), clicking("Option6", true), clicking("Option7", true),
        clicking("Option8", true), clicking("Option12", true), clicking("Option9", true),
        clicking("Option10", true), clicking("Option3", true), clicking("Option4", true),
        typingInto("Text1", true), typingInto("Text2", true), typingInto("Text4", true),
        cancellingBrowse("Command3"), cancellingBrowse("Command4"),
        // Nothing else puts the caption back.
        typingInto("Text3", false), typingInto("Text5", false), typingInto("Text6", false),
        typingInto("Text7", false), typingInto("Text8", false), typingInto("Text10", false),
        CaptionCase{
            "Text9",
            [](Form1Test& t) { QTest::keyClicks(t.control<QPlainTextEdit>("Text9"), "a note"); },
            false},
        clicking("Check1", false)),
    [](const testing::TestParamInfo<CaptionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace bypass
