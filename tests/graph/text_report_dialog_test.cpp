/*
 * Checks the dialog that shows a report as text: it can be read and copied but not edited, and
 * closing it deletes it. Both tests put the same two-line text in and compare what comes out,
 * through the box in one and through the clipboard in the other.
 */
#include "graph/text_report_dialog.h"
#include "tests/ui_fixture.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace bypass {
namespace {

using TextReportDialogTest = OffscreenUiTest;

const QString analysis = QStringLiteral("Max at 12.5 MHz, |Z| 0.25 ohm\n"
                                        "  Loop 1.2 nH, 0.1 uF\n");

TEST_F(TextReportDialogTest, ShowsTheTextReadOnlyInAFixedPitchFace) {
    TextReportDialog dialog(QStringLiteral("Analysis"), analysis);
    dialog.show();
    auto* box = dialog.findChild<QPlainTextEdit*>(QStringLiteral("reportText"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Analysis"));
    EXPECT_EQ(box->toPlainText(), analysis);
    EXPECT_TRUE(box->isReadOnly());
    // Columns line up only when narrow and wide letters take the same room.
    const QFontMetrics metrics(box->font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")),
              metrics.horizontalAdvance(QStringLiteral("MMMM")));

    QTest::keyClicks(box, QStringLiteral("typed"));
    EXPECT_EQ(dialog.text(), analysis);
}

TEST_F(TextReportDialogTest, CopyTakesTheWholeTextAndCloseClosesTheWindow) {
    // Puts another text there first, so the match below can come only from the copy button.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // A QPointer turns null when its object is destroyed, which is how the end of the test sees
    // the deletion.
    QPointer<TextReportDialog> dialog =
        TextReportDialog::showText(QStringLiteral("Analysis"), analysis, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("copyButton")),
                      Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), analysis);
    EXPECT_TRUE(dialog->isVisible());

    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")),
                      Qt::LeftButton);
    // A deferred deletion waits for the event loop, which does not run here, so it is carried out
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()); // closed and gone
}

} // namespace
} // namespace bypass
