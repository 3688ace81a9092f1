// The main window as it opens: every control's kind, caption, place, font and
// visibility, the selections, empty fields, the focus order and the window's
// own place on the screen.
#include "tests/mainwindow/form1_fixture.h"

#include "graph/graph_data_window.h"
#include "graph/graph_window.h"
#include "mainwindow/logo.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace bypass {
namespace {

// Compares the freshly opened main window with fixed expectations, then drives its focus with
// simulated key presses. The controls table feeds two tests, the one on kind, caption and place
// and the one on fonts; captionOf reads a caption from whichever widget class holds it.
// StartupTest stops early at a resolution other than 96 dots per inch, as the pixel places would
// not hold. The static order is read from Qt's focus chain by tabOrder, while OptionGroupFocusTest
// activates the window and walks with Tab, arrows and Space, since the button of a group that Tab
// stops on shows up only in the events.
QString captionOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    // Covers push buttons, check boxes and radio buttons alike; the text keeps its ampersand,
    // which is why the table writes &Start.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget)) {
        return frame->title();
    }
    if (const auto* box = qobject_cast<const QLineEdit*>(widget)) {
        return box->text();
    }
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        return box->toPlainText();
    }
    // Equals no caption in the table, so a control of an unforeseen class fails the comparison
    // instead of passing as empty.
    return QStringLiteral("<no caption>");
}

// One expected control. The tests look it up by name and compare it as the window stands on
// opening, before a mode is chosen or a result shown.
struct ControlCase {
    const char* name;
    const char* kind;
    const char* caption;
    const char* parent; // the frame it sits in, or the client area
    // Relative to the parent: Option3 at 24, 8 in Frame4 at 24, 96 lies at 48, 104 in the client
    // area.
    QRect pixels;       // at 96 dots per inch, 15 twips per pixel
    // False for the controls of file mode and for Label9 and Label10, the words around the result
    // boxes.
    bool shown;
};

// Places converted by hand from the layout's twips.
const ControlCase controls[] = {
    {"Label1", "QLabel", "Bypass Cap Impedance Calculator", "client", {208, 8, 337, 81}, true},
    {"Frame4", "QGroupBox", "", "client", {24, 96, 481, 33}, true},
    {"Option3", "QRadioButton", "Use &Internally Defined Values", "Frame4", {24, 8, 193, 17}, true},
    {"Option4", "QRadioButton", "Input &Values From File", "Frame4", {272, 8, 193, 17}, true},
    {"Label11", "QLabel", "Input Filename", "client", {24, 136, 105, 17}, false},
    {"Text7", "QLineEdit", "", "client", {136, 136, 289, 19}, false},
    {"Command3", "QPushButton", "&Browse", "client", {432, 136, 73, 25}, false},
    {"Label12", "QLabel", "Output Filename", "client", {24, 168, 105, 17}, true},
    {"Text8", "QLineEdit", "", "client", {136, 168, 289, 19}, true},
    {"Command4", "QPushButton", "Bro&wse", "client", {432, 168, 73, 25}, true},
    {"Check1",
     "QCheckBox",
     "Check to draw &target impedance line at (Ohms)",
     "client",
     {32, 200, 297, 17},
     false},
    {"Text10", "QLineEdit", "", "client", {328, 200, 65, 19}, false},
    {"Command5", "QPushButton", "Target from &rail...", "client", {396, 200, 109, 16}, false},
    {"Frame1", "QGroupBox", "Start Frequency", "client", {24, 224, 377, 33}, true},
    {"Option11", "QRadioButton", "10^5", "Frame1", {112, 8, 57, 17}, true},
    {"Option1", "QRadioButton", "10^6", "Frame1", {184, 8, 57, 17}, true},
    {"Option2", "QRadioButton", "10^7", "Frame1", {248, 8, 57, 17}, true},
    {"Option5", "QRadioButton", "10^8", "Frame1", {312, 8, 57, 17}, true},
    {"Frame2", "QGroupBox", "End Frequency", "client", {24, 264, 377, 33}, true},
    {"Option6", "QRadioButton", "10^7", "Frame2", {112, 8, 57, 17}, true},
    {"Option7", "QRadioButton", "10^8", "Frame2", {184, 8, 57, 17}, true},
    {"Option8", "QRadioButton", "10^9", "Frame2", {248, 8, 57, 17}, true},
    {"Option12", "QRadioButton", "10^10", "Frame2", {312, 8, 57, 17}, true},
    {"Frame3", "QGroupBox", "Frequency Step", "client", {408, 216, 129, 89}, true},
    {"Option9", "QRadioButton", " .01 %", "Frame3", {8, 16, 81, 17}, true},
    {"Option10", "QRadioButton", " .001 % *", "Frame3", {8, 32, 81, 17}, true},
    {"Label13", "QLabel", "* Can cause long processing time.", "Frame3", {8, 48, 105, 33}, true},
    {"Label2", "QLabel", "Number of Capacitor Values", "client", {48, 312, 177, 17}, true},
    {"Text1", "QLineEdit", "", "client", {232, 312, 129, 19}, true},
    {"Label6", "QLabel", "Min = 2, Max = 500", "client", {368, 312, 137, 17}, true},
    {"Label3", "QLabel", "Number of Caps of Each Value", "client", {48, 336, 177, 17}, true},
    {"Text2", "QLineEdit", "", "client", {232, 336, 129, 19}, true},
    {"Label7", "QLabel", "Min = 1", "client", {368, 336, 97, 17}, true},
    {"Label5", "QLabel", "Value for R (Ohms)", "client", {48, 360, 177, 17}, true},
    {"Text4", "QLineEdit", "", "client", {232, 360, 129, 19}, true},
    {"Label8", "QLabel", "Must be non-zero", "client", {368, 360, 121, 17}, true},
    {"Label4", "QLabel", "Total Capacitance (uF)", "client", {56, 384, 169, 17}, true},
    {"Text3", "QLineEdit", "", "client", {232, 384, 129, 19}, true},
    {"Label9", "QLabel", "Found a", "client", {160, 408, 57, 17}, false},
    {"Text5", "QLineEdit", "", "client", {224, 408, 41, 19}, true},
    {"Label10", "QLabel", "at (MHz)", "client", {272, 408, 57, 17}, false},
    {"Text6", "QLineEdit", "", "client", {336, 408, 113, 19}, true},
    {"Label14", "QLabel", "Comments", "client", {24, 424, 105, 17}, true},
    {"Text9", "QPlainTextEdit", "", "client", {24, 440, 433, 73}, true},
    {"Command1", "QPushButton", "&Start", "client", {464, 440, 73, 33}, true},
    {"Command2", "QPushButton", "&End", "client", {464, 480, 73, 33}, true},
};

class StartupTest : public Form1Test {
  protected:
    void SetUp() override {
        Form1Test::SetUp();
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInch(), 96.0)
            << "the places below are worked out for 96 dots per inch";
    }
};

TEST_F(StartupTest, EveryControlHasItsKindCaptionPlaceAndVisibility) {
    for (const ControlCase& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), c.kind);
        EXPECT_EQ(captionOf(widget), QString::fromLatin1(c.caption));
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(widget->geometry(), c.pixels);
        EXPECT_EQ(widget->isVisible(), c.shown);
    }
}

TEST_F(StartupTest, WindowHasItsCaptionClientAreaAndPlace) {
    EXPECT_EQ(form->windowTitle(), "Tessaro Bypass Capacitance Impedance Calculator 3.3");
    QWidget* client = control<QWidget>("client");
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->size(), QSize(556, 539));
    // The window's own client area starts at 4, 72, and the menu bar above the client widget takes
    // 23: 72 + 23 = 95.
    EXPECT_EQ(client->mapToGlobal(QPoint(0, 0)), QPoint(4, 95));
    EXPECT_EQ(client->palette().color(QPalette::Window), QColor(255, 255, 255));
}

TEST_F(StartupTest, WindowCannotBeMadeSmallerThanItsClientArea) {
    const QSize designed(556, 539 + form->menuBar()->height());
    EXPECT_EQ(form->size(), designed);
    EXPECT_EQ(form->minimumSize(), designed);
    form->resize(300, 200);
    EXPECT_EQ(form->size(), designed);
    // At its size the client area shows whole, without scroll bars.
    auto* scroll = control<QScrollArea>("clientScroll");
    ASSERT_NE(scroll, nullptr);
    QCoreApplication::processEvents(); // the scroll bars settle once the window is laid out
    EXPECT_EQ(scroll->viewport()->size(), QSize(556, 539));
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
    // Both rectangles are 556 x 539, so this holds only with the client widget at 0, 0, that is,
    // not scrolled.
    EXPECT_TRUE(QRect(QPoint(0, 0), scroll->viewport()->size())
                    .contains(QRect(control<QWidget>("client")->pos(), QSize(556, 539))));
}

TEST_F(StartupTest, FontsAreTheDesignedFacesOrASansSerifOfTheSameSize) {
    for (const ControlCase& c : controls) {
        SCOPED_TRACE(c.name);
        const QFont font = control<QWidget>(c.name)->font();
        const std::string name = c.name;
        // The face asked for, used unless a name below overrides it. At 96 dots per inch the three
        // sizes are whole pixels: 8.25 points are 11, 9.75 are 13 and 24 are 32.
        QString face = QStringLiteral("MS Sans Serif");
        double points = 8.25;
        if (name == "Label1") {
            face = QStringLiteral("Arial");
            points = 24;
        } else if (name == "Command1" || name == "Command2") {
            points = 9.75;
        }
        ASSERT_FALSE(font.families().isEmpty());
        EXPECT_EQ(font.families().first(), face);
        EXPECT_DOUBLE_EQ(font.pointSizeF(), points);
        EXPECT_TRUE(font.bold());
        // Whatever face the system substitutes keeps the size.
        EXPECT_NEAR(QFontInfo(font).pointSizeF(), points, 0.4);
        EXPECT_FALSE(QFontInfo(font).fixedPitch());
    }
}

TEST_F(StartupTest, SelectionsAndFieldsAreTheDefaults) {
    // One button from each of the four groups: mode, start, end and step. Together with the next
    // list this covers the table's twelve radio buttons.
    for (const char* selected : {"Option3", "Option1", "Option8", "Option9"}) {
        EXPECT_TRUE(control<QRadioButton>(selected)->isChecked()) << selected;
    }
    for (const char* other : {"Option4", "Option11", "Option2", "Option5", "Option6", "Option7",
                              "Option12", "Option10"}) {
        EXPECT_FALSE(control<QRadioButton>(other)->isChecked()) << other;
    }
    EXPECT_FALSE(control<QCheckBox>("Check1")->isChecked());
    for (QLineEdit* field : form->findChildren<QLineEdit*>()) {
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    }
    EXPECT_TRUE(control<QPlainTextEdit>("Text9")->toPlainText().isEmpty());

    EXPECT_EQ(form->currentSettings().mode, RunMode::InternalBank);
    const RunSettings frequencies = form->currentSettings();
    // Option1 reads 10^6 and Option8 reads 10^9, and the settings hold just the exponents;
    // Option9's .01 % becomes the fraction 0.01 / 100 = 0.0001.
    EXPECT_EQ(frequencies.startExponent, 6);
    EXPECT_EQ(frequencies.endExponent, 9);
    EXPECT_DOUBLE_EQ(frequencies.stepFraction, 0.0001);
    EXPECT_FALSE(form->currentSettings().targetLineTicked);
    EXPECT_EQ(form->runState().curveNumber, 1);
}

TEST_F(StartupTest, GraphWindowsExistHiddenWithWhiteCanvases) {
    EXPECT_FALSE(form->graphWindow().isVisible());
    EXPECT_FALSE(form->graphDataWindow().isVisible());
    EXPECT_EQ(form->graphCanvases().graph.background(), QColor(255, 255, 255));
    EXPECT_EQ(form->graphCanvases().legend.background(), QColor(255, 255, 255));
    EXPECT_EQ(form->aboutBox(), nullptr) << "the about box is made on first use";
}

TEST_F(StartupTest, ResultBoxesAreBorderlessAndCommentsScrollBothWays) {
    EXPECT_FALSE(box("Text5")->hasFrame());
    // The alignment value also carries a vertical part, so the mask leaves just the horizontal
    // flag to compare.
    EXPECT_EQ(box("Text5")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_FALSE(box("Text6")->hasFrame());
    auto* comments = control<QPlainTextEdit>("Text9");
    // The box is empty here and needs no scrolling, so visible bars mean they are shown
    // permanently and not on demand.
    EXPECT_TRUE(comments->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(comments->verticalScrollBar()->isVisible());
    EXPECT_EQ(comments->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// The colour a widget fills its background with.
QColor filledWith(const QWidget* widget) {
    // A palette colour alone paints nothing on a plain child widget; without this flag the
    // parent's background would show through.
    EXPECT_TRUE(widget->autoFillBackground()) << widget->objectName().toStdString();
    return widget->palette().color(widget->backgroundRole());
}

TEST_F(StartupTest, BackgroundsAreWhiteOrTheSystemWindowColour) {
    const QColor white(255, 255, 255);
    // Taken from the running application, so the test follows the system's colours; where Base is
    // white, both groups expect the same colour.
    const QColor systemWindow = QApplication::palette().color(QPalette::Base);
    EXPECT_EQ(filledWith(control<QWidget>("client")), white);
    EXPECT_EQ(filledWith(control<QWidget>("Check1")), white);
    EXPECT_EQ(filledWith(control<QWidget>("Label14")), white);
    EXPECT_EQ(control<QWidget>("Label14")->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    for (const char* name : {"Label2", "Label9", "Label13"}) {
        EXPECT_EQ(filledWith(control<QWidget>(name)), systemWindow) << name;
    }
    // Inside each frame's border, in a corner no control covers.
    for (const char* name : {"Frame1", "Frame3", "Frame4"}) {
        // Rendering the frame shows what is really painted, which the palette does not. In Frame1,
        // 377 x 33, the sampled pixel is 373, 29, clear of Option5, which ends before 369, 25.
        const QImage frame = control<QWidget>(name)->grab().toImage();
        EXPECT_EQ(frame.pixelColor(frame.width() - 4, frame.height() - 4), systemWindow) << name;
    }
}

TEST_F(StartupTest, CommandsAreNeitherDefaultNorCancel) {
    for (const char* name : {"Command1", "Command2", "Command3", "Command4"}) {
        auto* button = control<QPushButton>(name);
        EXPECT_FALSE(button->isDefault()) << name;
        // autoDefault would let a button turn into the default one by gaining the focus, so both
        // flags have to be off.
        EXPECT_FALSE(button->autoDefault()) << name;
    }
}

TEST_F(StartupTest, LogoSitsAtTheTopLeftCorner) {
    const QImage logo = logoPicture();
    EXPECT_EQ(logo.size(), QSize(logoWidth, logoHeight));
    EXPECT_EQ(logo.size(), QSize(175, 66));
    // A picture, not an empty rectangle: it has ink as well as paper.
    int inked = 0;
    for (int y = 0; y < logo.height(); ++y) {
        for (int x = 0; x < logo.width(); ++x) {
            inked += logo.pixelColor(x, y) != QColor(255, 255, 255) ? 1 : 0;
        }
    }
    // 300 of 175 x 66 = 11550 pixels is under 3 %, enough to rule out a blank picture without
    // fixing the drawing.
    EXPECT_GT(inked, 300);
    auto* shown = control<QLabel>("logo");
    EXPECT_EQ(shown->geometry(), QRect(0, 0, 175, 66));
    // A pixmap may store its pixels in another format, and QImage compares the format too, so the
    // image is converted back first.
    EXPECT_EQ(shown->pixmap().toImage().convertToFormat(logo.format()), logo);
}

// The controls that take the keyboard focus, in the order of the focus chain,
// starting from the first text box. (Within an option group Tab stops only on
// the selected button; the chain itself holds every button.)
std::vector<std::string> tabOrder(QWidget* first) {
    std::vector<std::string> names;
    QWidget* widget = first;
    do {
        // A radio button counts whatever its focus policy says, so that the unselected ones of a
        // group, which Tab passes by, are listed too.
        const bool stop = (widget->focusPolicy() & Qt::TabFocus) != 0 ||
                          qobject_cast<QRadioButton*>(widget) != nullptr;
        if (stop && widget->isVisible() && widget->isEnabled()) {
            names.push_back(widget->objectName().toStdString());
        }
        // The focus chain is a ring, so the walk ends on coming back to the first widget; the list
        // therefore starts there and not at the top of the form.
        widget = widget->nextInFocusChain();
    } while (widget != first);
    return names;
}

TEST_F(StartupTest, TabVisitsTheControlsInTheDesignedOrder) {
    // The form's own focus widget is known even while the window is inactive, so no activation is
    // needed here.
    EXPECT_EQ(form->focusWidget(), box("Text1")) << "Text1 has the focus when the window opens";
    // Every control shown, so that Tab reaches all of them.
    click("Option4");
    // Check1 appears in file mode, so Option4 has to be clicked before it.
    click("Check1");
    for (const char* name : {"Label2", "Text1", "Label6", "Label3", "Text2", "Label7"}) {
        control<QWidget>(name)->show();
    }
    // Top to bottom, left to right; the fields that only show results are
    // left out.
    const std::vector<std::string> expected{
        "Text1",    "Text2",    "Text4",    "Text9",   "Command1", "Command2", "Option3",
        "Option4",  "Text7",    "Command3", "Text8",   "Command4", "Check1",   "Text10",
        "Command5", "Option11", "Option1",  "Option2", "Option5",  "Option9",  "Option10",
        "Option6",  "Option7",  "Option8",  "Option12"};
    // The step group stands beside the start group, its frame at 216 and the end frame at 264, so
    // its buttons come before the end frequencies.
    EXPECT_EQ(tabOrder(box("Text1")), expected);
    for (const char* result : {"Text3", "Text5", "Text6"}) {
        EXPECT_TRUE(box(result)->isReadOnly()) << result;
    }
    // Otherwise Tab would type a tab character into Text9 and the walk would stop there.
    EXPECT_TRUE(control<QPlainTextEdit>("Text9")->tabChangesFocus());
}

// Key presses go to the control with the application's focus, and that exists only while a window
// is active, so SetUp waits for the activation before a test starts.
class OptionGroupFocusTest : public StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Presses a key on the control that has the focus, and names the control
    // that has it afterwards.
    std::string press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        EXPECT_NE(focused, nullptr);
        // EXPECT_NE does not leave the function, and a function returning a string cannot use
        // ASSERT_NE, so the null pointer is caught here before it reaches keyClick.
        if (focused == nullptr) {
            return "<nothing>";
        }
        QTest::keyClick(focused, key, modifiers);
        focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName().toStdString() : "<nothing>";
    }
    std::string tab() { return press(Qt::Key_Tab); }
    // Shift+Tab arrives in Qt as a key of its own, Backtab, with Shift still held.
    std::string backtab() { return press(Qt::Key_Backtab, Qt::ShiftModifier); }
    bool selected(const char* name) { return control<QRadioButton>(name)->isChecked(); }
};

TEST_F(OptionGroupFocusTest, TabLandsOnTheSelectedButtonOfEachGroupAndLeavesIt) {
    control<QWidget>("Command4")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tab(), "Option1") << "the selected start frequency, not the group's first";
    EXPECT_EQ(tab(), "Option9") << "the selected step, beside the start group";
    EXPECT_EQ(tab(), "Option8") << "the selected end frequency";
    EXPECT_EQ(tab(), "Text1");
    EXPECT_EQ(backtab(), "Option8");
    EXPECT_EQ(backtab(), "Option9");
    EXPECT_EQ(backtab(), "Option1");
    EXPECT_EQ(backtab(), "Command4");

    // Space on the button Tab lands on keeps the choice.
    EXPECT_EQ(tab(), "Option1");
    press(Qt::Key_Space);
    EXPECT_TRUE(selected("Option1"));
    EXPECT_EQ(form->currentSettings().startExponent, 6);

    // Command2 is the last stop, so the next Tab wraps to the mode group at the top.
    control<QWidget>("Command2")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tab(), "Option3") << "round to the top";
    EXPECT_EQ(tab(), "Text8") << "the input file's row is hidden in internal mode";
}

// The whole walk, key by key, in file mode with the target ticked: every
// stop once, top to bottom, and round to the top again.
TEST_F(OptionGroupFocusTest, TabWalksTheFormTopToBottomSkippingTheResultFields) {
    click("Option4");
    click("Check1");
    control<QWidget>("Option4")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> walked{"Option4"};
    // Fifteen stops make one round and the sixteenth Tab goes one further, so the closing Option4,
    // Text7 proves the wrap.
    for (int i = 0; i < 16; ++i) {
        walked.push_back(tab());
    }
    // Text1 and Text2 are missing since file mode hides their rows.
    const std::vector<std::string> expected{"Option4", "Text7",  "Command3", "Text8",    "Command4",
                                            "Check1",  "Text10", "Command5", "Option1",  "Option9",
                                            "Option8", "Text4",  "Text9",    "Command1", "Command2",
                                            "Option4", "Text7"};
    EXPECT_EQ(walked, expected);
}

TEST_F(OptionGroupFocusTest, ArrowsMoveTheChoiceAndTabReturnsToIt) {
    // A marker text: choosing an option by a click puts the caption back to &Start, so its return
    // shows that the arrow key counted as a click.
    control<QPushButton>("Command1")->setText("Running");
    control<QWidget>("Command4")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(tab(), "Option1");
    EXPECT_EQ(press(Qt::Key_Right), "Option2");
    EXPECT_TRUE(selected("Option2"));
    EXPECT_FALSE(selected("Option1"));
    EXPECT_EQ(control<QPushButton>("Command1")->text(), "&Start") << "a click of the button";
    EXPECT_EQ(press(Qt::Key_Left), "Option1");
    // The arrows follow the places on the form, not the numbers in the names: Option11, for 10^5,
    // stands left of Option1.
    EXPECT_EQ(press(Qt::Key_Left), "Option11");
    EXPECT_EQ(form->currentSettings().startExponent, 5);

    // Leaving the group and coming back lands on the new choice.
    EXPECT_EQ(tab(), "Option9");
    EXPECT_EQ(tab(), "Option8");
    EXPECT_EQ(press(Qt::Key_Right), "Option12");
    EXPECT_EQ(form->currentSettings().endExponent, 10);
    EXPECT_EQ(backtab(), "Option9");
    EXPECT_EQ(backtab(), "Option11");
    EXPECT_EQ(backtab(), "Command4");
    EXPECT_EQ(tab(), "Option11");
    EXPECT_EQ(tab(), "Option9");
    EXPECT_EQ(tab(), "Option12");

    // The step group stands in a column.
    control<QWidget>("Option11")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tab(), "Option9");
    EXPECT_EQ(press(Qt::Key_Down), "Option10");
    // Option10's .001 % as a fraction: 0.001 / 100 = 0.00001.
    EXPECT_DOUBLE_EQ(form->currentSettings().stepFraction, 0.00001);
    EXPECT_EQ(tab(), "Option12");
    EXPECT_EQ(backtab(), "Option10");
}

TEST_F(OptionGroupFocusTest, TabLandsOnTheChoiceEvenAfterAPressThatChoseNothing) {
    // Chosen in advance so that the selected button differs from both the default and the one
    // pressed below.
    click("Option5");
    click("Option4");
    // Pressed, then released off the button: focused, not chosen.
    auto* option2 = control<QRadioButton>("Option2");
    QTest::mousePress(option2, Qt::LeftButton);
    // The point is relative to the button, so -20, -20 lies outside it and the press does not
    // become a click; focus and choice now differ.
    QTest::mouseRelease(option2, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    ASSERT_EQ(QApplication::focusWidget(), option2);
    ASSERT_FALSE(option2->isChecked());
    // Tab goes on to the next group from the unselected button, not to Option5 in the same one.
    EXPECT_EQ(tab(), "Option9");

    control<QWidget>("Command4")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(tab(), "Check1");
    // Check1 is not ticked, so Text10 and Command5 stay hidden and the start group comes next.
    EXPECT_EQ(tab(), "Option5");
    EXPECT_EQ(tab(), "Option9");
    control<QWidget>("Command2")->setFocus(Qt::TabFocusReason);
    // File mode is on, so the top group is entered at Option4, and Text7 is now visible after it.
    EXPECT_EQ(tab(), "Option4");
    EXPECT_EQ(tab(), "Text7");
}

} // namespace
} // namespace bypass
