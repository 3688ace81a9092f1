// The program's message box: modal, the text, a single OK button, no icon,
// titled with the program's title, and wide enough for the title to show whole.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace bypass {

inline constexpr const char* applicationTitle = "Bypass Cap Impedance Calculator";

void showMessageBox(QWidget* parent, const QString& text);

// Tests replace how a message is shown; returns the previous way. An empty
// function restores the real modal box.
using MessageBoxHandler = std::function<void(QWidget* parent, const QString& text)>;
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace bypass
