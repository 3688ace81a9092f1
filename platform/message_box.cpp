#include "platform/message_box.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>

namespace bypass {

namespace {

MessageBoxHandler& currentHandler() {
    static MessageBoxHandler handler;
    return handler;
}

// Qt sizes a message box by its text and leaves little room for the title,
// which the window manager draws in a bold face beside the window's icon and
// buttons: a short message would have its title cut. A spacer across the
// box's layout holds it at least as wide as its title bar needs.
void makeRoomForTitle(QMessageBox& box) {
    auto* layout = qobject_cast<QGridLayout*>(box.layout());
    if (layout == nullptr) {
        return;
    }
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    // The icon, minimise, maximise and close, and a margin's worth beside them.
    const int control = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int titleBar = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 5 * control;
    const QMargins margins = layout->contentsMargins();
    const int spacerWidth = titleBar - margins.left() - margins.right();
    layout->addItem(new QSpacerItem(spacerWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                    layout->rowCount(), 0, 1, layout->columnCount());
}

} // namespace

void showMessageBox(QWidget* parent, const QString& text) {
    if (currentHandler()) {
        currentHandler()(parent, text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(applicationTitle), text, QMessageBox::Ok,
                    parent);
    box.setWindowModality(Qt::ApplicationModal);
    makeRoomForTitle(box);
    box.exec();
}

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(currentHandler());
    currentHandler() = std::move(handler);
    return previous;
}

} // namespace bypass
