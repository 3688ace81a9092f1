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
extern const std::array<const char*, 25> form1FocusOrder;

// The controls once built, by name, for the code that works with them.
struct Form1Controls {
    // Title.
    QLabel* titleLabel = nullptr;
    // Input mode.
    QGroupBox* inputModeFrame = nullptr;
    QRadioButton* internalValuesOption = nullptr;
    QRadioButton* valuesFromFileOption = nullptr;
    // Files.
    QLabel* inputFileLabel = nullptr;
    QLineEdit* inputFileField = nullptr;
    QPushButton* inputFileBrowseButton = nullptr;
    QLabel* outputFileLabel = nullptr;
    QLineEdit* outputFileField = nullptr;
    QPushButton* outputFileBrowseButton = nullptr;
    // Target line.
    QCheckBox* targetLineBox = nullptr;
    QLineEdit* targetField = nullptr;
    QPushButton* targetFromRailButton =
        nullptr; // "Target from rail...", shown with the target field
    // Start frequency.
    QGroupBox* startFrequencyFrame = nullptr;
    QRadioButton* start1e5Option = nullptr;
    QRadioButton* start1e6Option = nullptr;
    QRadioButton* start1e7Option = nullptr;
    QRadioButton* start1e8Option = nullptr;
    // End frequency.
    QGroupBox* endFrequencyFrame = nullptr;
    QRadioButton* end1e7Option = nullptr;
    QRadioButton* end1e8Option = nullptr;
    QRadioButton* end1e9Option = nullptr;
    QRadioButton* end1e10Option = nullptr;
    // Frequency step.
    QGroupBox* frequencyStepFrame = nullptr;
    QRadioButton* stepHundredthPercentOption = nullptr;
    QRadioButton* stepThousandthPercentOption = nullptr;
    QLabel* longProcessingNote = nullptr;
    // Bank numbers.
    QLabel* valueCountLabel = nullptr;
    QLineEdit* valueCountField = nullptr;
    QLabel* valueCountRangeNote = nullptr;
    QLabel* capsPerValueLabel = nullptr;
    QLineEdit* capsPerValueField = nullptr;
    QLabel* capsPerValueNote = nullptr;
    QLabel* resistanceLabel = nullptr;
    QLineEdit* resistanceField = nullptr; // in file mode, the number of values read
    QLabel* resistanceNote = nullptr;
    QLabel* totalCapacitanceLabel = nullptr;
    QLineEdit* totalCapacitanceField = nullptr;
    // Result line.
    QLabel* foundLabel = nullptr;
    QLineEdit* foundKindField = nullptr;
    QLabel* foundAtLabel = nullptr;
    QLineEdit* foundFrequencyField = nullptr;
    // Comments.
    QLabel* commentsLabel = nullptr;
    QPlainTextEdit* commentsField = nullptr;
    // Commands.
    QPushButton* startButton = nullptr; // Start
    QPushButton* endButton = nullptr;   // End
};

// Builds every control of the table on the client area, in the table's
// order, with its place, caption, look and state at start, and sets the focus
// order.
Form1Controls createForm1Controls(QWidget* client);

// Gives every field the caption of its label as its accessible name; again
// whenever a label's caption changes.
void nameFieldsAfterLabels(const Form1Controls& controls);

} // namespace bypass
