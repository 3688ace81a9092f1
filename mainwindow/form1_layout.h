// The main window's controls as data: for each one its name (the widget's
// object name, as the design names it), kind, the frame it sits in, its place
// in twips, caption and look, in the order they are created; the keyboard
// focus order; and the controls built from that table.
#pragma once

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace bypass {

enum class ControlKind {
    Label,
    TextBox,
    CommentsBox, // several lines, scroll bars both ways
    Frame,       // a group of option buttons
    OptionButton,
    CheckBox,
    CommandButton,
};

enum class ControlLook {
    Standard,     // the window's font; labels and frames in the system window colours
    Title,        // "Arial" 24 pt bold
    Command,      // "MS Sans Serif" 9.75 pt bold
    Borderless,   // a text box without a frame
    Centred,      // a borderless text box with its text centred
    WhiteBox,     // an explicit white background with the system text colour
    BlackOnWhite, // an explicit white background with black text
};

enum class Alignment { Left, Right, Centre };

struct ControlLayout {
    const char* name;
    ControlKind kind;
    const char* frame;            // the frame it sits in, or nullptr for the client area
    int left, top, width, height; // twips, from the top-left corner of the frame or client area
    const char* caption;
    Alignment alignment;
    ControlLook look;
    bool shownAtStart;
    bool selectedAtStart; // option buttons
};

// In creation order: each frame before its buttons.
extern const std::array<ControlLayout, 46> form1Layout;

// The order in which Tab visits the controls; Text1 has the focus at start.
extern const std::array<const char*, 28> form1FocusOrder;

// The controls once built, by name, for the code that works with them.
struct Form1Controls {
    // Title.
    QLabel* label1 = nullptr;
    // Input mode.
    QGroupBox* frame4 = nullptr;
    QRadioButton* option3 = nullptr;
    QRadioButton* option4 = nullptr;
    // Files.
    QLabel* label11 = nullptr;
    QLineEdit* text7 = nullptr;
    QPushButton* command3 = nullptr;
    QLabel* label12 = nullptr;
    QLineEdit* text8 = nullptr;
    QPushButton* command4 = nullptr;
    // Target line.
    QCheckBox* check1 = nullptr;
    QLineEdit* text10 = nullptr;
    QPushButton* command5 = nullptr; // "Target from rail...", shown with Text10
    // Start frequency.
    QGroupBox* frame1 = nullptr;
    QRadioButton* option11 = nullptr;
    QRadioButton* option1 = nullptr;
    QRadioButton* option2 = nullptr;
    QRadioButton* option5 = nullptr;
    // End frequency.
    QGroupBox* frame2 = nullptr;
    QRadioButton* option6 = nullptr;
    QRadioButton* option7 = nullptr;
    QRadioButton* option8 = nullptr;
    QRadioButton* option12 = nullptr;
    // Frequency step.
    QGroupBox* frame3 = nullptr;
    QRadioButton* option9 = nullptr;
    QRadioButton* option10 = nullptr;
    QLabel* label13 = nullptr;
    // Bank numbers.
    QLabel* label2 = nullptr;
    QLineEdit* text1 = nullptr;
    QLabel* label6 = nullptr;
    QLabel* label3 = nullptr;
    QLineEdit* text2 = nullptr;
    QLabel* label7 = nullptr;
    QLabel* label5 = nullptr;
    QLineEdit* text4 = nullptr;
    QLabel* label8 = nullptr;
    QLabel* label4 = nullptr;
    QLineEdit* text3 = nullptr;
    // Result line.
    QLabel* label9 = nullptr;
    QLineEdit* text5 = nullptr;
    QLabel* label10 = nullptr;
    QLineEdit* text6 = nullptr;
    // Comments.
    QLabel* label14 = nullptr;
    QPlainTextEdit* text9 = nullptr;
    // Commands.
    QPushButton* command1 = nullptr; // Start
    QPushButton* command2 = nullptr; // End
};

// Builds every control of the table on the client area, in the table's
// order, with its place, caption, look and state at start, and sets the focus
// order.
Form1Controls createForm1Controls(QWidget* client);

} // namespace bypass
