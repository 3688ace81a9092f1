/*
 * Builds the main window's controls from a constant table and hands them back under names that
 * tell their use. createForm1Controls goes through the table once to create, place and style each
 * control, then again to style the frames, and after that links the Tab order and fills the
 * Form1Controls structure by looking up table names. The table, the focus order and those lookups
 * share the names as their only link, so a renamed row has to be changed in all the places that
 * use it. The widgets belong to their Qt parents; the structure only points at them.
 */
#include "mainwindow/form1_layout.h"

#include "graph/keyboard_habits.h"
#include "graph/window_twips.h"
#include "mainwindow/window_style.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <map>
#include <string_view>

namespace bypass {

namespace {

using K = ControlKind;
using A = Alignment;
using L = ControlLook;

} // namespace

// clang-format off
const std::array<ControlLayout, 46> form1Layout{{
    // name       kind             frame     left  top   width height caption                              align       look           shown  selected
    {"Label1",   K::Label,         nullptr,  3120,  120, 5055, 1215, "Bypass Cap Impedance Calculator",     A::Centre, L::Title,       true,  false},
    {"Frame4",   K::Frame,         nullptr,   360, 1440, 7215,  495, "",                                    A::Left,   L::Standard,    true,  false},
    {"Option3",  K::OptionButton,  "Frame4",  360,  120, 2895,  255, "Use &Internally Defined Values",      A::Left,   L::Standard,    true,  true},
    {"Option4",  K::OptionButton,  "Frame4", 4080,  120, 2895,  255, "Input &Values From File",             A::Left,   L::Standard,    true,  false},
    {"Label11",  K::Label,         nullptr,   360, 2040, 1575,  255, "Input Filename",                      A::Right,  L::Standard,    false, false},
    {"Text7",    K::TextBox,       nullptr,  2040, 2040, 4335,  285, "",                                    A::Left,   L::Standard,    false, false},
    {"Command3", K::CommandButton, nullptr,  6480, 2040, 1095,  375, "&Browse",                             A::Left,   L::Standard,    false, false},
    {"Label12",  K::Label,         nullptr,   360, 2520, 1575,  255, "Output Filename",                     A::Right,  L::Standard,    true,  false},
    {"Text8",    K::TextBox,       nullptr,  2040, 2520, 4335,  285, "",                                    A::Left,   L::Standard,    true,  false},
    {"Command4", K::CommandButton, nullptr,  6480, 2520, 1095,  375, "Bro&wse",                             A::Left,   L::Standard,    true,  false},
    {"Check1",   K::CheckBox,      nullptr,   480, 3000, 4455,  255, "Check to draw &target impedance line at (Ohms)", A::Left, L::WhiteBox, false, false},
    {"Text10",   K::TextBox,       nullptr,  4920, 3000,  975,  285, "",                                    A::Left,   L::Standard,    false, false},
    // Beside the target field, shown and hidden with it: fills it from a rail's numbers.
    {"Command5", K::CommandButton, nullptr,  5940, 3000, 1635,  240, "Target from &rail...",                A::Left,   L::Standard,    false, false},
    {"Frame1",   K::Frame,         nullptr,   360, 3360, 5655,  495, "Start Frequency",                     A::Left,   L::Standard,    true,  false},
    {"Option11", K::OptionButton,  "Frame1", 1680,  120,  855,  255, "10^5",                                A::Left,   L::Standard,    true,  false},
    {"Option1",  K::OptionButton,  "Frame1", 2760,  120,  855,  255, "10^6",                                A::Left,   L::Standard,    true,  true},
    {"Option2",  K::OptionButton,  "Frame1", 3720,  120,  855,  255, "10^7",                                A::Left,   L::Standard,    true,  false},
    {"Option5",  K::OptionButton,  "Frame1", 4680,  120,  855,  255, "10^8",                                A::Left,   L::Standard,    true,  false},
    {"Frame2",   K::Frame,         nullptr,   360, 3960, 5655,  495, "End Frequency",                       A::Left,   L::Standard,    true,  false},
    {"Option6",  K::OptionButton,  "Frame2", 1680,  120,  855,  255, "10^7",                                A::Left,   L::Standard,    true,  false},
    {"Option7",  K::OptionButton,  "Frame2", 2760,  120,  855,  255, "10^8",                                A::Left,   L::Standard,    true,  false},
    {"Option8",  K::OptionButton,  "Frame2", 3720,  120,  855,  255, "10^9",                                A::Left,   L::Standard,    true,  true},
    {"Option12", K::OptionButton,  "Frame2", 4680,  120,  855,  255, "10^10",                               A::Left,   L::Standard,    true,  false},
    {"Frame3",   K::Frame,         nullptr,  6120, 3240, 1935, 1335, "Frequency Step",                      A::Left,   L::Standard,    true,  false},
    {"Option9",  K::OptionButton,  "Frame3",  120,  240, 1215,  255, " .01 %",                              A::Left,   L::Standard,    true,  true},
    {"Option10", K::OptionButton,  "Frame3",  120,  480, 1215,  255, " .001 % *",                           A::Left,   L::Standard,    true,  false},
    {"Label13",  K::Label,         "Frame3",  120,  720, 1575,  495, "* Can cause long processing time.",   A::Left,   L::Standard,    true,  false},
    {"Label2",   K::Label,         nullptr,   720, 4680, 2655,  255, "Number of Capacitor Values",          A::Right,  L::Standard,    true,  false},
    {"Text1",    K::TextBox,       nullptr,  3480, 4680, 1935,  285, "",                                    A::Left,   L::Standard,    true,  false},
    {"Label6",   K::Label,         nullptr,  5520, 4680, 2055,  255, "Min = 2, Max = 500",                  A::Left,   L::Standard,    true,  false},
    {"Label3",   K::Label,         nullptr,   720, 5040, 2655,  255, "Number of Caps of Each Value",        A::Right,  L::Standard,    true,  false},
    {"Text2",    K::TextBox,       nullptr,  3480, 5040, 1935,  285, "",                                    A::Left,   L::Standard,    true,  false},
    {"Label7",   K::Label,         nullptr,  5520, 5040, 1455,  255, "Min = 1",                             A::Left,   L::Standard,    true,  false},
    {"Label5",   K::Label,         nullptr,   720, 5400, 2655,  255, "Value for R (Ohms)",                  A::Right,  L::Standard,    true,  false},
    {"Text4",    K::TextBox,       nullptr,  3480, 5400, 1935,  285, "",                                    A::Left,   L::Standard,    true,  false},
    {"Label8",   K::Label,         nullptr,  5520, 5400, 1815,  255, "Must be non-zero",                    A::Left,   L::Standard,    true,  false},
    {"Label4",   K::Label,         nullptr,   840, 5760, 2535,  255, "Total Capacitance (uF)",              A::Right,  L::Standard,    true,  false},
    {"Text3",    K::TextBox,       nullptr,  3480, 5760, 1935,  285, "",                                    A::Left,   L::Standard,    true,  false},
    {"Label9",   K::Label,         nullptr,  2400, 6120,  855,  255, "Found a",                             A::Right,  L::Standard,    false, false},
    {"Text5",    K::TextBox,       nullptr,  3360, 6120,  615,  285, "",                                    A::Left,   L::Centred,     true,  false},
    {"Label10",  K::Label,         nullptr,  4080, 6120,  855,  255, "at (MHz)",                            A::Centre, L::Standard,    false, false},
    {"Text6",    K::TextBox,       nullptr,  5040, 6120, 1695,  285, "",                                    A::Left,   L::Borderless,  true,  false},
    {"Label14",  K::Label,         nullptr,   360, 6360, 1575,  255, "Comments",                            A::Left,   L::BlackOnWhite, true, false},
    {"Text9",    K::CommentsBox,   nullptr,   360, 6600, 6495, 1095, "",                                    A::Left,   L::Standard,    true,  false},
    {"Command1", K::CommandButton, nullptr,  6960, 6600, 1095,  495, "&Start",                              A::Left,   L::Command,     true,  false},
    {"Command2", K::CommandButton, nullptr,  6960, 7200, 1095,  495, "&End",                                A::Left,   L::Command,     true,  false},
}};

// Top to bottom, left to right as the form reads; the Frequency Step group
// beside the start and end groups comes after the start group. The fields
// that only show results are not in it.
const std::array<const char*, 25> form1FocusOrder{
    "Option3",  "Option4",  "Text7",   "Command3", "Text8",    "Command4", "Check1",
    "Text10",   "Command5", "Option11", "Option1", "Option2",  "Option5",  "Option9",
    "Option10", "Option6",  "Option7", "Option8",  "Option12", "Text1",    "Text2",
    "Text4",    "Text9",    "Command1", "Command2"};
// clang-format on

namespace {

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

// The table's places are in the units of the design, not pixels, and are measured from the
// parent's corner. Option1 at 2760, 120 in Frame1 at 360, 3360 therefore lies at 3120, 3480 in the
// client area.
QRect placeOf(const ControlLayout& layout) {
    return screenRect(layout.left, layout.top, layout.width, layout.height);
}

// Left leaves the switch and meets the final return, which also serves as the answer for a value
// outside the enumeration.
Qt::Alignment horizontal(Alignment alignment) {
    switch (alignment) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// Makes the widget for one row, with its parent as owner, and gives it the row's name and place.
// Each kind has to set widget in its case, since the lines after the switch use it without a test;
// a new kind needs a case of its own. The look is left to applyLook, which the caller runs next.
QWidget* createControl(const ControlLayout& layout, QWidget* parent) {
    const QString caption = QString::fromUtf8(layout.caption);
    QWidget* widget = nullptr;
    switch (layout.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(caption, parent);
        // The alignment column is read for labels only. AlignTop replaces Qt's vertical centring,
        // so a label taller than its text starts at its top edge.
        label->setAlignment(horizontal(layout.alignment) | Qt::AlignTop);
        // Long captions need the wrap: Label13 is 1575 wide and 495 high, against 255 for the
        // labels of one line, and holds a whole sentence.
        label->setWordWrap(true);
        // Set before applyLook runs, so that a look with colours of its own, such as BlackOnWhite
        // on Label14, has the last word.
        useSystemWindowColours(label);
        widget = label;
        break;
    }
    case ControlKind::TextBox:
        widget = new QLineEdit(parent);
        break;
    case ControlKind::CommentsBox: {
        auto* box = new QPlainTextEdit(parent);
        // Both scroll bars, so lines are not wrapped; Tab moves on to the next
        // control as in every other box.
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        tabLeavesBox(box);
        widget = box;
        break;
    }
    case ControlKind::Frame:
        widget = new QGroupBox(caption, parent);
        break;
    case ControlKind::OptionButton: {
        auto* option = new QRadioButton(caption, parent);
        // Radio buttons with the same parent exclude one another, so each group needs its own
        // frame and one selected row. The table selects Option3, Option1, Option8 and Option9:
        // internal values, 10^6 to 10^9, in steps of .01 %. No field rule runs for this, as
        // setChecked does not emit clicked.
        option->setChecked(layout.selectedAtStart);
        widget = option;
        break;
    }
    case ControlKind::CheckBox:
        widget = new QCheckBox(caption, parent);
        break;
    case ControlKind::CommandButton: {
        auto* button = new QPushButton(caption, parent);
        // No command is the window's default or cancel button; Return
        // presses the one that has the focus.
        button->setAutoDefault(false);
        button->setDefault(false);
        pressOnReturn(button);
        widget = button;
        break;
    }
    }
    // The table's name becomes the object name too, by which Qt's findChild can reach the control.
    widget->setObjectName(QString::fromLatin1(layout.name));
    widget->setGeometry(placeOf(layout));
    return widget;
}

// Adds what a row's look changes on top of the inherited font and colours. It runs after
// createControl, whose colours for labels it may replace.
void applyLook(const ControlLayout& layout, QWidget* widget) {
    switch (layout.look) {
    case ControlLook::Standard:
        break;
    case ControlLook::Title:
        widget->setFont(designFont(Typeface::Arial, 24, Weight::Bold));
        break;
    case ControlLook::Command:
        widget->setFont(designFont(Typeface::MsSansSerif, 9.75, Weight::Bold));
        break;
    case ControlLook::Borderless:
        // The cast is not checked, so Borderless and Centred may stand only in rows of kind
        // TextBox, as they do for Text6 and Text5.
        static_cast<QLineEdit*>(widget)->setFrame(false);
        break;
    case ControlLook::Centred:
        static_cast<QLineEdit*>(widget)->setFrame(false);
        // The text is centred here because the alignment column has no effect on a text box.
        static_cast<QLineEdit*>(widget)->setAlignment(Qt::AlignCenter);
        break;
    case ControlLook::WhiteBox:
        // Only the background is fixed to white; the text keeps the colour the widget's palette
        // already gives it.
        useColours(widget, white, widget->palette().color(QPalette::Text));
        break;
    case ControlLook::BlackOnWhite:
        useColours(widget, white, black);
        break;
    }
}

// A frame's border runs through the middle of its caption, so the option
// buttons, placed from the frame's top edge, sit inside it beside the caption;
// frame and caption have the system window colours. Applied once the frame's
// buttons exist: a control created under a style sheet takes the
// application's font instead of the window's.
// The colours are the window's own, spelled out: a style sheet's palette()
// would take the desktop's.
void drawBorderThroughCaption(QGroupBox* frame) {
    // The colours are read once and written into the style sheet as fixed names, so a later change
    // of the palette does not reach the frame.
    const QPalette colours = frame->palette();
    // The Base colour, %2, is used twice: it fills the frame, and it fills the strip behind the
    // caption so that the border does not cross the letters. The top margin of 0.5em lowers the
    // border in proportion to the font, which keeps it level with the middle of the caption.
    frame->setStyleSheet(
        QStringLiteral(
            "QGroupBox { border: 1px solid %1; margin-top: 0.5em;"
            "  background: %2; color: %3; }"
            "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
            "  left: 6px; padding: 0 2px; background: %2; }")
            .arg(colours.color(QPalette::Mid).name(), colours.color(QPalette::Base).name(),
                 colours.color(QPalette::Text).name()));
}

// Looks up a control by its table name. A name that is not in the table makes at() throw
// std::out_of_range. The cast is unchecked, so Widget must be the class that createControl makes
// for the row's kind, for example QGroupBox for Frame.
template <typename Widget>
Widget* named(const std::map<std::string_view, QWidget*>& all, std::string_view name) {
    return static_cast<Widget*>(all.at(name));
}

} // namespace

// Call this once for a client widget, before anything is connected to the controls. Every control
// becomes a child of client or of one of its frames and is destroyed with it, so the returned
// pointers are good only as long as client lives.
Form1Controls createForm1Controls(QWidget* client) {
    std::map<std::string_view, QWidget*> created;
    for (const ControlLayout& layout : form1Layout) {
        // A frame's row must come before the rows that name it, or at() throws: Frame4 is already
        // in the map when Option3 asks for it.
        QWidget* parent = layout.frame != nullptr ? created.at(layout.frame) : client;
        QWidget* widget = createControl(layout, parent);
        applyLook(layout, widget);
        // An explicit hide is needed, since Qt shows child widgets along with their window unless
        // they were hidden. It applies to the file name row, the target line's tick, field and
        // button, and the two labels around the found fields.
        if (!layout.shownAtStart) {
            widget->hide();
        }
        // The keys are views that copy no text. They stay valid because the names are string
        // literals in the table.
        created[layout.name] = widget;
    }
    // This takes a second pass because a frame's row comes ahead of its buttons' rows, and in the
    // first pass the frame would still be empty.
    for (const ControlLayout& layout : form1Layout) {
        if (layout.kind == ControlKind::Frame) {
            drawBorderThroughCaption(static_cast<QGroupBox*>(created.at(layout.name)));
        }
    }
    // Links each name to the one before it, so 25 names give 24 calls, from Option3 to Option4 up
    // to Command1 to Command2. The calls must run in this order to form one chain. Hidden controls
    // such as Text7 are linked as well: Tab passes over them while they are hidden, and they have
    // their place once shown.
    for (size_t i = 1; i < form1FocusOrder.size(); ++i) {
        QWidget::setTabOrder(created.at(form1FocusOrder[i - 1]), created.at(form1FocusOrder[i]));
    }

    // From here each member is matched to its row by hand. The numbers in the table's names do not
    // follow the form's order, so check a pairing against the row's caption.
    Form1Controls c;
    c.titleLabel = named<QLabel>(created, "Label1");
    c.inputModeFrame = named<QGroupBox>(created, "Frame4");
    c.internalValuesOption = named<QRadioButton>(created, "Option3");
    c.valuesFromFileOption = named<QRadioButton>(created, "Option4");
    c.inputFileLabel = named<QLabel>(created, "Label11");
    c.inputFileField = named<QLineEdit>(created, "Text7");
    c.inputFileBrowseButton = named<QPushButton>(created, "Command3");
    c.outputFileLabel = named<QLabel>(created, "Label12");
    c.outputFileField = named<QLineEdit>(created, "Text8");
    c.outputFileBrowseButton = named<QPushButton>(created, "Command4");
    c.targetLineBox = named<QCheckBox>(created, "Check1");
    c.targetField = named<QLineEdit>(created, "Text10");
    c.targetFromRailButton = named<QPushButton>(created, "Command5");
    c.startFrequencyFrame = named<QGroupBox>(created, "Frame1");
    // Option11 is the lowest start frequency, 10^5, although Option1, Option2 and Option5 stand
    // for 10^6, 10^7 and 10^8.
    c.start1e5Option = named<QRadioButton>(created, "Option11");
    c.start1e6Option = named<QRadioButton>(created, "Option1");
    c.start1e7Option = named<QRadioButton>(created, "Option2");
    c.start1e8Option = named<QRadioButton>(created, "Option5");
    c.endFrequencyFrame = named<QGroupBox>(created, "Frame2");
    c.end1e7Option = named<QRadioButton>(created, "Option6");
    c.end1e8Option = named<QRadioButton>(created, "Option7");
    c.end1e9Option = named<QRadioButton>(created, "Option8");
    // Option12 is 10^10, the highest end frequency; Option9 and Option10 belong to the frequency
    // step.
    c.end1e10Option = named<QRadioButton>(created, "Option12");
    c.frequencyStepFrame = named<QGroupBox>(created, "Frame3");
    c.stepHundredthPercentOption = named<QRadioButton>(created, "Option9");
    c.stepThousandthPercentOption = named<QRadioButton>(created, "Option10");
    c.longProcessingNote = named<QLabel>(created, "Label13");
    c.valueCountLabel = named<QLabel>(created, "Label2");
    c.valueCountField = named<QLineEdit>(created, "Text1");
    c.valueCountRangeNote = named<QLabel>(created, "Label6");
    c.capsPerValueLabel = named<QLabel>(created, "Label3");
    c.capsPerValueField = named<QLineEdit>(created, "Text2");
    c.capsPerValueNote = named<QLabel>(created, "Label7");
    // The table's caption and the note beside the field hold only until
    // FieldRulesWiring::showLayout writes those of the mode in force.
    c.resistanceLabel = named<QLabel>(created, "Label5");
    c.resistanceField = named<QLineEdit>(created, "Text4");
    c.resistanceNote = named<QLabel>(created, "Label8");
    c.totalCapacitanceLabel = named<QLabel>(created, "Label4");
    c.totalCapacitanceField = named<QLineEdit>(created, "Text3");
    c.foundLabel = named<QLabel>(created, "Label9");
    c.foundKindField = named<QLineEdit>(created, "Text5");
    c.foundAtLabel = named<QLabel>(created, "Label10");
    c.foundFrequencyField = named<QLineEdit>(created, "Text6");
    c.commentsLabel = named<QLabel>(created, "Label14");
    c.commentsField = named<QPlainTextEdit>(created, "Text9");
    // FieldRulesWiring::show puts the caption back to "&Start", so a new caption in the table has
    // to be changed there as well.
    c.startButton = named<QPushButton>(created, "Command1");
    c.endButton = named<QPushButton>(created, "Command2");

    // The fields that only show what the program worked out.
    for (QLineEdit* result : {c.totalCapacitanceField, c.foundKindField, c.foundFrequencyField}) {
        // Read-only stops typing but not setText, so the program can still write its results.
        result->setReadOnly(true);
        // With click focus the text can be selected and copied with the mouse, while Tab does not
        // stop at the field.
        result->setFocusPolicy(Qt::ClickFocus);
    }
    nameFieldsAfterLabels(c);
    return c;
}

// Gives each field the name a screen reader speaks. The names are copies of the captions, so this
// has to run again whenever a caption changes, as showLayout does; running it repeatedly does no
// harm.
void nameFieldsAfterLabels(const Form1Controls& c) {
    const auto name = [](QWidget* field, QLabel* label, const QString& text) {
        // The ampersand marks a shortcut letter and is not part of the spoken name. The text is
        // copied first because remove changes the string it is called on.
        field->setAccessibleName(QString(text).remove(QLatin1Char('&')));
        if (label != nullptr) {
            // A buddy receives the focus when the label's shortcut is pressed, if its caption has
            // one.
            label->setBuddy(field);
        }
    };
    name(c.valueCountField, c.valueCountLabel, c.valueCountLabel->text());
    name(c.capsPerValueField, c.capsPerValueLabel, c.capsPerValueLabel->text());
    name(c.resistanceField, c.resistanceLabel, c.resistanceLabel->text());
    name(c.totalCapacitanceField, c.totalCapacitanceLabel, c.totalCapacitanceLabel->text());
    // The captions "Found a" and "at (MHz)" are halves of one sentence and say too little alone,
    // so these two fields get fuller names.
    name(c.foundKindField, c.foundLabel, QStringLiteral("Found a (minimum or maximum)"));
    name(c.foundFrequencyField, c.foundAtLabel, QStringLiteral("Found at (MHz)"));
    name(c.inputFileField, c.inputFileLabel, c.inputFileLabel->text());
    name(c.outputFileField, c.outputFileLabel, c.outputFileLabel->text());
    // The caption of this field is the text of a check box, not a label, so there is no buddy to
    // set and the name is written out.
    name(c.targetField, nullptr, QStringLiteral("Target impedance line at (Ohms)"));
    name(c.commentsField, c.commentsLabel, c.commentsLabel->text());
}

} // namespace bypass
