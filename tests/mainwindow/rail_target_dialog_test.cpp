/*
 * Drives the dialog that turns a supply voltage, an allowed ripple in percent and a current step
 * into a target impedance, through typed keys and mouse clicks as a user would. Widgets are found
 * by object name, and a test then compares the formula and problem labels, the state of OK and the
 * text from fieldText(). Tests of the dialog itself show it without a modal loop. Those of ask()
 * hand over the answer beforehand, because ask() returns only once its dialog has closed.
 */
#include "mainwindow/rail_target_dialog.h"
#include "tests/graph/modal_dialog.h"
#include "tests/ui_fixture.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace bypass {
namespace {

using print_test::answerNextModalDialog;

// Fills the dialog's fields key by key, as a user types.
void typeRail(QDialog& dialog, const QString& volts, const QString& percent, const QString& amps) {
    const std::pair<const char*, QString> fields[] = {
        {"supplyVolts", volts}, {"ripplePercent", percent}, {"stepAmps", amps}};
    for (const auto& [name, keys] : fields) {
        auto* field = dialog.findChild<QLineEdit*>(QString::fromLatin1(name));
        // A missing field ends this helper only, not the test that called it, so the caller's own
        // checks still run.
        ASSERT_NE(field, nullptr) << name;
        // Clearing first lets a test retype a filled dialog, and with empty keys it leaves the
        // field empty, which is how the "missing" cases are made.
        field->clear();
        QTest::keyClicks(field, keys);
    }
}

QString label(QDialog& dialog, const char* name) {
    auto* found = dialog.findChild<QLabel*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    // A missing label fails the expectation above and then reads as empty text, so the test goes
    // on instead of dereferencing null.
    return found != nullptr ? found->text() : QString();
}

QPushButton* button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    EXPECT_NE(box, nullptr);
    return box != nullptr ? box->button(which) : nullptr;
}

using RailTargetDialogTest = OffscreenUiTest;

TEST_F(RailTargetDialogTest, ShowsTheFormulaWithTheValuesAsTheyAreTyped) {
    RailTargetDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Target from rail"));
    // Before anything is typed the formula stands without values, and OK is off.
    EXPECT_EQ(label(dialog, "formula"), QStringLiteral("Z = V x ripple / I"));
    EXPECT_FALSE(button(dialog, QDialogButtonBox::Ok)->isEnabled());

    typeRail(dialog, QStringLiteral("1.8"), QStringLiteral("3"), QStringLiteral("5"));
    // The percentage is divided by 100 first: 1.8 x 0.03 / 5 = 0.0108.
    EXPECT_EQ(label(dialog, "formula"),
              QStringLiteral("Z = V x ripple / I = 1.8 V x 3 % / 5 A = 0.0108 ohm"));
    EXPECT_EQ(label(dialog, "problem"), QString());
    EXPECT_TRUE(button(dialog, QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(dialog.fieldText(), std::optional<std::string>("0.0108"));

    // Changing one value works it out again at once.
    typeRail(dialog, QStringLiteral("3.3"), QStringLiteral("5"), QStringLiteral("20"));
    EXPECT_EQ(label(dialog, "formula"),
              QStringLiteral("Z = V x ripple / I = 3.3 V x 5 % / 20 A = 0.00825 ohm"));
    EXPECT_EQ(dialog.fieldText(), std::optional<std::string>("0.00825"));
}

struct InvalidCase {
    const char* volts;
    const char* percent;
    const char* amps;
    const char* problem;
};

// GoogleTest finds this by argument lookup and prints a failing case as its three typed texts.
void PrintTo(const InvalidCase& c, std::ostream* out) {
    *out << "\"" << c.volts << "\", \"" << c.percent << "\", \"" << c.amps << "\"";
}

class RailTargetRefusal : public RailTargetDialogTest,
                          public testing::WithParamInterface<InvalidCase> {};

TEST_P(RailTargetRefusal, KeepsOkDisabledAndSaysWhy) {
    const InvalidCase& c = GetParam();
    RailTargetDialog dialog;
    dialog.show();
    typeRail(dialog, QString::fromUtf8(c.volts), QString::fromUtf8(c.percent),
             QString::fromUtf8(c.amps));
    EXPECT_FALSE(button(dialog, QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(label(dialog, "problem").toStdString(), c.problem);
    // A refused input also takes the values back out of the formula, so no stale result is left
    // beside the message.
    EXPECT_EQ(label(dialog, "formula"), QStringLiteral("Z = V x ripple / I"));
    EXPECT_EQ(dialog.fieldText(), std::nullopt);
    // Enter does not accept what OK cannot.
    QTest::keyClick(dialog.findChild<QLineEdit*>(QStringLiteral("stepAmps")), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // Rejected is also the result of a dialog that was never finished, so it is the visibility
    // check above that shows Enter did not close it.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// Text that is no number is quoted as typed, while a number out of range is named with its limit.
// Zero is refused, and so is a ripple of 101.
INSTANTIATE_TEST_SUITE_P(
    Table, RailTargetRefusal,
    testing::Values(
        InvalidCase{"", "3", "5", "The supply voltage is missing"},
        InvalidCase{"1.8", "", "5", "The allowed ripple is missing"},
        InvalidCase{"1.8", "3", "", "The transient current step is missing"},
        InvalidCase{"1,8", "3", "5", "The supply voltage \"1,8\" is not a number"},
        InvalidCase{"1.8", "3%", "5", "The allowed ripple \"3%\" is not a number"},
        InvalidCase{"0", "3", "5", "The supply voltage must be above 0 V, not 0"},
        InvalidCase{"1.8", "3", "-2", "The transient current step must be above 0 A, not -2"},
        InvalidCase{"1.8", "101", "5", "The allowed ripple must be at most 100 %, not 101"}));

TEST_F(RailTargetDialogTest, ATargetBelowTheGraphsLowestLineIsAllowedWithANote) {
    RailTargetDialog dialog;
    dialog.show();
    typeRail(dialog, QStringLiteral("0.5"), QStringLiteral("0.1"), QStringLiteral("100"));
    EXPECT_TRUE(button(dialog, QDialogButtonBox::Ok)->isEnabled());
    // 0.5 V x 0.1 % / 100 A = 0.000005 ohm, half of the lowest line the graph draws.
    EXPECT_EQ(dialog.fieldText(), std::optional<std::string>("5E-06"));
    // The label that explains a refusal also carries this note, so text in it does not by itself
    // mean that OK is disabled.
    EXPECT_EQ(label(dialog, "problem"),
              QStringLiteral("The graph draws no target line below 0.00001 ohm."));
}

TEST_F(RailTargetDialogTest, AskGivesTheFieldTextOnOk) {
    // The answer has to be in place before ask() is called, since ask() blocks in the dialog's own
    // loop.
    answerNextModalDialog([](QDialog& dialog) {
        typeRail(dialog, QStringLiteral("1.2"), QStringLiteral("2.5"), QStringLiteral("8"));
        QTest::mouseClick(button(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(RailTargetDialog::ask(nullptr), std::optional<std::string>("0.00375"));
}

TEST_F(RailTargetDialogTest, AskGivesNothingOnCancelOrEscape) {
    answerNextModalDialog([](QDialog& dialog) {
        // The values are valid ones, so the empty result can come only from cancelling and not
        // from a refused input.
        typeRail(dialog, QStringLiteral("1.2"), QStringLiteral("2.5"), QStringLiteral("8"));
        QTest::mouseClick(button(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_EQ(RailTargetDialog::ask(nullptr), std::nullopt);

    answerNextModalDialog([](QDialog& dialog) {
        typeRail(dialog, QStringLiteral("1.2"), QStringLiteral("2.5"), QStringLiteral("8"));
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_EQ(RailTargetDialog::ask(nullptr), std::nullopt);
}

} // namespace
} // namespace bypass
