// Answering a modal dialog in a test, in place of a person.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace bypass::print_test {

// Calls answer on the next modal dialog once it is open, from within its
// event loop. Tries for a bounded time only; a dialog that answer leaves open
// is rejected, so that a test can never hang on it.
inline void answerNextModalDialog(std::function<void(QDialog&)> answer) {
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, answer = std::move(answer)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr && ++*tries < 1000) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        if (dialog != nullptr) {
            answer(*dialog);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
    timer->start(10);
}

} // namespace bypass::print_test
