// Keyboard habits every window of the program shares: Return presses the
// focused button, and Ctrl+Tab types a tab into a box where Tab moves on.
#pragma once

class QPlainTextEdit;
class QPushButton;

namespace bypass {

// Return and Enter press the button while it has the focus, as Space does;
// it still is no default button of its window.
void pressOnReturn(QPushButton* button);

// Tab and Shift+Tab leave the box; Ctrl+Tab types a tab character.
void tabLeavesBox(QPlainTextEdit* box);

} // namespace bypass
