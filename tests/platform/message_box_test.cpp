// The program's real message box, answered from inside its own event loop.
#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace bypass {
namespace {

// Shows the box with text, lets look at it while it is open, then presses
// Enter on it; fails (and closes it) if Enter leaves it open.
void showAndAnswer(const QString& text, const std::function<void(QMessageBox&)>& look) {
    bool looked = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr) << "no message box is open";
        looked = true;
        look(*box);
        QWidget* focused = box->focusWidget();
        QTest::keyClick(focused != nullptr ? focused : box, Qt::Key_Return);
        if (box->isVisible()) {
            ADD_FAILURE() << "Enter left the box open";
            box->hide();
        }
    });
    showMessageBox(nullptr, text);
    EXPECT_TRUE(looked);
}

// What the title bar needs: the title, in the bold face title bars use, beside
// the window's icon and its minimise, maximise and close buttons.
int titleBarNeeds(const QMessageBox& box) {
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    const int control = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    return QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 4 * control;
}

TEST(MessageBox, IsModalWithTheTextOneOkButtonNoIconAndTheProgramsTitle) {
    showAndAnswer(QStringLiteral("Must enter a nonzero value for R"), [](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle().toStdString(), applicationTitle);
        EXPECT_EQ(box.text().toStdString(), "Must enter a nonzero value for R");
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box.buttons().size(), 1);
        EXPECT_EQ(box.buttons().front()->text().toStdString(), "OK");
        EXPECT_EQ(box.windowModality(), Qt::ApplicationModal);
    });
}

TEST(MessageBox, IsWideEnoughForItsTitle) {
    for (const char* text : {"", "Done.", "Must enter a nonzero value for R"}) {
        SCOPED_TRACE(text);
        showAndAnswer(QString::fromLatin1(text), [](QMessageBox& box) {
            EXPECT_GE(box.width(), titleBarNeeds(box));
            EXPECT_LE(box.width(), box.screen()->availableGeometry().width());
        });
    }
}

TEST(MessageBox, LongMessageKeepsItsTextWholeAndStaysOnTheScreen) {
    const QString text = QStringLiteral("Cannot open the help file \"%1\": \"xdg-open\" ended with "
                                        "exit code 3.")
                             .arg(QString(300, QLatin1Char('x')));
    showAndAnswer(text, [&](QMessageBox& box) {
        EXPECT_EQ(box.text(), text);
        EXPECT_GE(box.width(), titleBarNeeds(box));
        EXPECT_LE(box.width(), box.screen()->availableGeometry().width());
    });
}

} // namespace
} // namespace bypass
