#include "form1.h"

#include "about.h"
#include "beep.h"
#include "graph_data_window.h"
#include "graph_window.h"
#include "help_command.h"
#include "internal_bank.h"
#include "leading_number.h"
#include "logo.h"
#include "message_box.h"
#include "option_group_focus.h"
#include "runs.h"
#include "screen_fit.h"
#include "window_style.h"
#include "window_twips.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <initializer_list>
#include <utility>
#include <vector>

namespace bypass {

namespace {

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, QRect place,
                 Qt::Alignment horizontal = Qt::AlignLeft) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(true);
    label->setGeometry(place);
    useSystemWindowColours(label);
    return label;
}

QLineEdit* addTextBox(QWidget* parent, const char* name, QRect place) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(place);
    return box;
}

QRadioButton* addOption(QGroupBox* frame, const char* name, const QString& caption, QRect place) {
    auto* option = new QRadioButton(caption, frame);
    option->setObjectName(QString::fromLatin1(name));
    option->setGeometry(place);
    return option;
}

QGroupBox* addFrame(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(place);
    return frame;
}

QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, QRect place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Neither command is pressed by Enter or Escape.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

// A frame's border runs through the middle of its caption, so the option
// buttons, placed from the frame's top edge, sit inside it beside the caption;
// frame and caption have the system window colours. Applied once the frame's
// buttons exist: a control created under a style sheet takes the
// application's font instead of the window's.
void drawBorderThroughCaption(QGroupBox* frame) {
    frame->setStyleSheet(QStringLiteral(
        "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em;"
        "  background: palette(base); color: palette(text); }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
        "  left: 6px; padding: 0 2px; background: palette(base); }"));
}

// The value that stands for the selected button of one option group.
template <typename Value>
Value selectedValue(std::initializer_list<std::pair<const QRadioButton*, Value>> group) {
    for (const auto& [button, value] : group) {
        if (button->isChecked()) {
            return value;
        }
    }
    return group.begin()->second; // one button is always selected
}

// The runs write line breaks as CR LF; the comments box keeps them as "\n".
QString withNewlineBreaks(const std::string& text) {
    QString converted = QString::fromStdString(text);
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    converted.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return converted;
}

double fieldNumber(const QLineEdit* box) {
    return readLeadingNumber(box->text().toStdString()).value;
}

// A message box that opens while a run goes on (Help's viewer failing, say)
// takes its input, window and widgets alike; every other window does not.
bool belongsToModalWindow(QObject* watched) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return false;
    }
    if (const auto* window = qobject_cast<const QWindow*>(watched)) {
        return window == modal->windowHandle();
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == modal;
}

} // namespace

Form1::Form1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tessaro Bypass Capacitance Impedance Calculator 3.3"));
    setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Bold));

    // The controls keep their designed places in a client area of the
    // designed size, which scrolls where the screen is too small for it (a
    // small screen, a large scale factor).
    const QRect clientArea = screenRect(60, 1425, 8340, 8085);
    auto* clientScroll = new QScrollArea(this);
    clientScroll->setObjectName(QStringLiteral("clientScroll"));
    clientScroll->setFrameShape(QFrame::NoFrame);
    clientScroll->setFocusPolicy(Qt::NoFocus); // not a stop of the Tab order
    useColours(clientScroll->viewport(), white, black);
    auto* client = new QWidget(clientScroll);
    client->setObjectName(QStringLiteral("client"));
    useColours(client, white, black);
    client->setFixedSize(clientArea.size());
    createControls(client);
    for (QGroupBox* frame : {frame4_, frame1_, frame2_, frame3_}) {
        drawBorderThroughCaption(frame);
        keepTabStopOnSelectedOption(frame);
    }
    clientScroll->setWidget(client);
    setCentralWidget(clientScroll);
    createMenus();
    placeOnScreen(clientArea);

    setFocusOrder();
    text1_->setFocus();
    connectRules();

    // The graph windows exist, hidden, from start-up until the program ends,
    // so their drawing and comments outlive every run.
    form4_ = std::make_unique<GraphDataWindow>(canvases_);
    graph1_ = std::make_unique<GraphWindow>(canvases_, *form4_);
    graph1_->setGraphBackground(whiteGraphBackground);
    form4_->setGraphBackground(whiteGraphBackground);
    graph1_->setPrintLogo(logoPicture());
    runState_.curveNumber = 1;
    connectGraphWindows();
}

Form1::~Form1() = default;

// The design places the client area, below the menu bar, on the screen. The
// window is moved or made smaller only where the screen's free area cannot
// hold it, and cannot be made smaller than that: every control stays in view
// or within reach of the scroll bars. The frame is not known before the window
// is shown: a title bar and thin borders are allowed for.
void Form1::placeOnScreen(QRect clientArea) {
    const int menuHeight = menuBar()->sizeHint().height();
    const QRect designed = clientArea.adjusted(0, -menuHeight, 0, 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : designed;
    const int border = 4;
    const QMargins frame(border, style()->pixelMetric(QStyle::PM_TitleBarHeight) + border, border,
                         border);
    const QRect placed = clientAreaOnScreen(designed, frame, available,
                                            style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    setGeometry(placed);
    setMinimumSize(placed.size());
}

void Form1::createControls(QWidget* client) {
    auto* logo = new QLabel(client);
    logo->setObjectName(QStringLiteral("logo"));
    logo->setPixmap(QPixmap::fromImage(logoPicture()));
    logo->setGeometry(0, 0, logoWidth, logoHeight);

    label1_ = addLabel(client, "Label1", QStringLiteral("Bypass Cap Impedance Calculator"),
                       screenRect(3120, 120, 5055, 1215), Qt::AlignHCenter);
    label1_->setFont(designFont(Typeface::Arial, 24, Weight::Bold));

    frame4_ = addFrame(client, "Frame4", QString(), screenRect(360, 1440, 7215, 495));
    option3_ = addOption(frame4_, "Option3", QStringLiteral("Use Internally Defined Values"),
                         screenRect(360, 120, 2895, 255));
    option4_ = addOption(frame4_, "Option4", QStringLiteral("Input Values From File"),
                         screenRect(4080, 120, 2895, 255));
    option3_->setChecked(true);

    label11_ = addLabel(client, "Label11", QStringLiteral("Input Filename"),
                        screenRect(360, 2040, 1575, 255), Qt::AlignRight);
    text7_ = addTextBox(client, "Text7", screenRect(2040, 2040, 4335, 285));
    command3_ =
        addButton(client, "Command3", QStringLiteral("Browse"), screenRect(6480, 2040, 1095, 375));
    label12_ = addLabel(client, "Label12", QStringLiteral("Output Filename"),
                        screenRect(360, 2520, 1575, 255), Qt::AlignRight);
    text8_ = addTextBox(client, "Text8", screenRect(2040, 2520, 4335, 285));
    command4_ =
        addButton(client, "Command4", QStringLiteral("Browse"), screenRect(6480, 2520, 1095, 375));
    label11_->hide();
    text7_->hide();
    command3_->hide();

    check1_ =
        new QCheckBox(QStringLiteral("Check to draw target impedance line at (Ohms)"), client);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(screenRect(480, 3000, 4455, 255));
    useColours(check1_, white, QApplication::palette().color(QPalette::Text));
    text10_ = addTextBox(client, "Text10", screenRect(4920, 3000, 975, 285));
    check1_->hide();
    text10_->hide();

    frame1_ = addFrame(client, "Frame1", QStringLiteral("Start Frequency"),
                       screenRect(360, 3360, 5655, 495));
    option11_ =
        addOption(frame1_, "Option11", QStringLiteral("10^5"), screenRect(1680, 120, 855, 255));
    option1_ =
        addOption(frame1_, "Option1", QStringLiteral("10^6"), screenRect(2760, 120, 855, 255));
    option2_ =
        addOption(frame1_, "Option2", QStringLiteral("10^7"), screenRect(3720, 120, 855, 255));
    option5_ =
        addOption(frame1_, "Option5", QStringLiteral("10^8"), screenRect(4680, 120, 855, 255));
    option1_->setChecked(true);

    frame2_ = addFrame(client, "Frame2", QStringLiteral("End Frequency"),
                       screenRect(360, 3960, 5655, 495));
    option6_ =
        addOption(frame2_, "Option6", QStringLiteral("10^7"), screenRect(1680, 120, 855, 255));
    option7_ =
        addOption(frame2_, "Option7", QStringLiteral("10^8"), screenRect(2760, 120, 855, 255));
    option8_ =
        addOption(frame2_, "Option8", QStringLiteral("10^9"), screenRect(3720, 120, 855, 255));
    option12_ =
        addOption(frame2_, "Option12", QStringLiteral("10^10"), screenRect(4680, 120, 855, 255));
    option8_->setChecked(true);

    frame3_ = addFrame(client, "Frame3", QStringLiteral("Frequency Step"),
                       screenRect(6120, 3240, 1935, 1335));
    option9_ =
        addOption(frame3_, "Option9", QStringLiteral(" .01 %"), screenRect(120, 240, 1215, 255));
    option10_ = addOption(frame3_, "Option10", QStringLiteral(" .001 % *"),
                          screenRect(120, 480, 1215, 255));
    label13_ = addLabel(frame3_, "Label13", QStringLiteral("* Can cause long processing time."),
                        screenRect(120, 720, 1575, 495));
    option9_->setChecked(true);

    label2_ = addLabel(client, "Label2", QStringLiteral("Number of Capacitor Values"),
                       screenRect(720, 4680, 2655, 255), Qt::AlignRight);
    text1_ = addTextBox(client, "Text1", screenRect(3480, 4680, 1935, 285));
    label6_ = addLabel(client, "Label6", QStringLiteral("Min = 2, Max = 500"),
                       screenRect(5520, 4680, 2055, 255));
    label3_ = addLabel(client, "Label3", QStringLiteral("Number of Caps of Each Value"),
                       screenRect(720, 5040, 2655, 255), Qt::AlignRight);
    text2_ = addTextBox(client, "Text2", screenRect(3480, 5040, 1935, 285));
    label7_ =
        addLabel(client, "Label7", QStringLiteral("Min = 1"), screenRect(5520, 5040, 1455, 255));
    label5_ = addLabel(client, "Label5", QStringLiteral("Value for R (Ohms)"),
                       screenRect(720, 5400, 2655, 255), Qt::AlignRight);
    text4_ = addTextBox(client, "Text4", screenRect(3480, 5400, 1935, 285));
    label8_ = addLabel(client, "Label8", QStringLiteral("Must be non-zero"),
                       screenRect(5520, 5400, 1815, 255));
    label4_ = addLabel(client, "Label4", QStringLiteral("Total Capacitance (uF)"),
                       screenRect(840, 5760, 2535, 255), Qt::AlignRight);
    text3_ = addTextBox(client, "Text3", screenRect(3480, 5760, 1935, 285));

    label9_ = addLabel(client, "Label9", QStringLiteral("Found a"),
                       screenRect(2400, 6120, 855, 255), Qt::AlignRight);
    text5_ = addTextBox(client, "Text5", screenRect(3360, 6120, 615, 285));
    text5_->setFrame(false);
    text5_->setAlignment(Qt::AlignCenter);
    label10_ = addLabel(client, "Label10", QStringLiteral("at (MHz)"),
                        screenRect(4080, 6120, 855, 255), Qt::AlignHCenter);
    text6_ = addTextBox(client, "Text6", screenRect(5040, 6120, 1695, 285));
    text6_->setFrame(false);
    label9_->hide();
    label10_->hide();

    label14_ =
        addLabel(client, "Label14", QStringLiteral("Comments"), screenRect(360, 6360, 1575, 255));
    useColours(label14_, white, black);
    text9_ = new QPlainTextEdit(client);
    text9_->setObjectName(QStringLiteral("Text9"));
    text9_->setGeometry(screenRect(360, 6600, 6495, 1095));
    // Both scroll bars, so lines are not wrapped; Tab moves on to the next
    // control as in every other box.
    text9_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text9_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text9_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text9_->setTabChangesFocus(true);

    command1_ =
        addButton(client, "Command1", QStringLiteral("Start"), screenRect(6960, 6600, 1095, 495));
    command2_ =
        addButton(client, "Command2", QStringLiteral("End"), screenRect(6960, 7200, 1095, 495));
    command1_->setFont(designFont(Typeface::MsSansSerif, 9.75, Weight::Bold));
    command2_->setFont(designFont(Typeface::MsSansSerif, 9.75, Weight::Bold));

    // Just above Start; only a run that takes a while shows it.
    runProgress_ = new QProgressBar(client);
    runProgress_->setObjectName(QStringLiteral("RunProgress"));
    runProgress_->setGeometry(screenRect(6960, 6330, 1095, 240));
    runProgress_->setRange(0, 1000);
    runProgress_->setTextVisible(false);
    runProgress_->hide();
}

void Form1::createMenus() {
    QMenuBar* bar = menuBar();
    // The regular weight of the window's face: its narrow blank leaves room on
    // the bar for every title after the three blank ones.
    bar->setFont(designFont(Typeface::MsSansSerif, 8.25, Weight::Regular));

    // Three blank titles push the real ones to the right. They can be
    // clicked, and do nothing.
    const std::pair<const char*, int> blankTitles[] = {
        {"space1", 21}, {"space2", 26}, {"space3", 27}};
    for (const auto& [name, blanks] : blankTitles) {
        QAction* title = bar->addAction(QString(blanks, QLatin1Char(' ')));
        title->setObjectName(QString::fromLatin1(name));
    }

    QMenu* space4 =
        bar->addMenu(QStringLiteral("Graph Background") + QString(13, QLatin1Char(' ')));
    space4->setObjectName(QStringLiteral("Space4"));
    space4a_ = space4->addAction(QStringLiteral("White Graph Background"));
    space4a_->setObjectName(QStringLiteral("Space4a"));
    space4b_ = space4->addAction(QStringLiteral("Gray Graph Background"));
    space4b_->setObjectName(QStringLiteral("Space4b"));
    space4a_->setCheckable(true);
    space4b_->setCheckable(true);
    showTickedBackground();
    connect(space4a_, &QAction::triggered, this,
            [this] { chooseGraphBackground(whiteGraphBackground); });
    connect(space4b_, &QAction::triggered, this,
            [this] { chooseGraphBackground(grayGraphBackground); });

    // These two act on their title; they have no drop-down.
    QAction* space5 = bar->addAction(QStringLiteral(" About "));
    space5->setObjectName(QStringLiteral("space5"));
    connect(space5, &QAction::triggered, this, &Form1::showAbout);
    QAction* help = bar->addAction(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help"));
    connect(help, &QAction::triggered, this, &Form1::showHelp);
}

void Form1::setFocusOrder() {
    const std::vector<QWidget*> order{
        text1_,   text2_,    text4_,    command1_, option11_, option1_,  option2_,
        option5_, option6_,  option7_,  option8_,  option12_, text3_,    text5_,
        text6_,   command2_, text7_,    text8_,    command3_, command4_, option3_,
        option4_, option9_,  option10_, text9_,    check1_,   text10_};
    for (size_t i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void Form1::connectRules() {
    for (QRadioButton* option : {option1_, option2_, option5_, option6_, option7_, option8_,
                                 option9_, option10_, option11_, option12_}) {
        connect(option, &QRadioButton::clicked, this, &Form1::resetStartCaption);
    }
    connect(option3_, &QRadioButton::clicked, this, [this] {
        resetStartCaption();
        switchToInternalMode();
    });
    connect(option4_, &QRadioButton::clicked, this, [this] {
        resetStartCaption();
        switchToFileMode();
    });
    // A change fires for program writes as well as for typing: the rules hold
    // whoever changes the field.
    connect(text1_, &QLineEdit::textChanged, this, &Form1::updateTotalCapacitanceField);
    connect(text2_, &QLineEdit::textChanged, this, &Form1::updateTotalCapacitanceField);
    connect(text4_, &QLineEdit::textChanged, this, &Form1::resetStartCaption);
    connect(check1_, &QCheckBox::clicked, this, &Form1::showOrHideTarget);
    connect(command3_, &QPushButton::clicked, this, &Form1::browseInputFile);
    connect(command4_, &QPushButton::clicked, this, &Form1::browseOutputFile);
    connect(command1_, &QPushButton::clicked, this, &Form1::startClicked);
    connect(command2_, &QPushButton::clicked, this, &Form1::endProgram);
}

void Form1::connectGraphWindows() {
    connect(graph1_.get(), &GraphWindow::runAnotherClicked, this, &Form1::runAnother);
    connect(graph1_.get(), &GraphWindow::clearGraphClicked, this, &Form1::clearGraph);
    connect(graph1_.get(), &GraphWindow::endClicked, this, &Form1::endProgram);
    connect(graph1_.get(), &GraphWindow::closeRequested, this, &Form1::graphWindowClosed);
    connect(form4_.get(), &GraphDataWindow::closeRequested, this, &Form1::graphWindowClosed);
}

// ---- Commands ----

void Form1::startClicked() {
    stopRequested_ = false;
    runClock_.start();
    lastPaint_.start();
    startRun(*this);
    runProgress_->hide();
    runClock_.invalidate();
}

bool Form1::keepRunning(std::int64_t pointsDone, std::int64_t pointsTotal) {
    if (!runClock_.isValid()) {
        return true; // a run not started by Start, as in tests of the runs alone
    }
    if (runClock_.elapsed() >= progressDelayMs_ && pointsTotal > 0) {
        runProgress_->setValue(static_cast<int>(pointsDone * 1000 / pointsTotal));
        runProgress_->show();
    }
    // Painting a few dozen times a second is plenty, and costs the sweep nothing.
    if (lastPaint_.elapsed() >= 30) {
        lastPaint_.restart();
        qApp->installEventFilter(this);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(this);
    }
    return !stopRequested_;
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (belongsToModalWindow(watched)) {
        return QMainWindow::eventFilter(watched, event); // answered while the run waits
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            stopRequested_ = true;
        }
        return true;
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true; // the run takes no input until it ends
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

void Form1::endProgram() {
    // Leaves the event loop at once; the windows go when the program ends.
    // (Asking the application to quit would first try to close every window,
    // and the graph windows turn a close into Run Another.)
    QCoreApplication::exit(0);
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    endProgram();
}

void Form1::runAnother() {
    graph1_->hide();
    form4_->hide();
    text9_->setPlainText(form4_->comments());
    show();
}

void Form1::clearGraph() {
    canvases_.clearBoth();
    form4_->setComments(QString());
    text9_->clear();
    runState_.curveNumber = 1;
    graph1_->hide();
    form4_->hide();
    show();
}

// Closing either graph window through its frame keeps everything drawn and
// typed and brings the main window back, as Run Another does.
void Form1::graphWindowClosed() {
    if (graph1_->isVisible() || form4_->isVisible()) {
        runAnother();
    }
}

// ---- Field and option rules ----

void Form1::resetStartCaption() {
    command1_->setText(QStringLiteral("Start"));
}

void Form1::switchToInternalMode() {
    label2_->show();
    label6_->show();
    text1_->show();
    label11_->hide();
    command3_->hide();
    text7_->hide();
    text10_->hide();
    check1_->hide();
    label3_->show();
    text4_->show();
    text2_->show();
    label5_->show();
    label7_->show();
    label8_->setText(QStringLiteral("Must be non-Zero"));
    label5_->setText(QStringLiteral("Value for R (Ohms)"));
}

void Form1::switchToFileMode() {
    label2_->hide();
    label6_->hide();
    text1_->hide();
    label11_->show();
    command3_->show();
    text7_->show();
    label12_->show();
    text8_->show();
    command4_->show();
    label3_->hide();
    label7_->hide();
    label8_->setText(QStringLiteral("Min = 2, Max = 500"));
    text2_->hide();
    label5_->setText(QStringLiteral("Number of Capacitor Values"));
    check1_->show();
}

void Form1::updateTotalCapacitanceField() {
    resetStartCaption();
    // The bank keeps 500 values; the engine stops there for any larger count.
    std::optional<std::string> total =
        updateTotalCapacitance(runState_, fieldNumber(text1_), fieldNumber(text2_));
    if (total) {
        text3_->setText(QString::fromStdString(*total));
    }
}

void Form1::showOrHideTarget() {
    text10_->setVisible(check1_->isChecked());
}

void Form1::browseInputFile() {
    resetStartCaption();
    if (std::optional<QString> chosen = cmDialog1_.askOpenFileName(this)) {
        text7_->setText(*chosen);
    }
}

void Form1::browseOutputFile() {
    resetStartCaption();
    if (std::optional<QString> chosen = cmDialog1_.askSaveFileName(this)) {
        text8_->setText(*chosen);
    }
}

// ---- Menus ----

void Form1::chooseGraphBackground(QColor colour) {
    if (runState_.curveNumber > 1) {
        // The click has already moved the tick; put it back first.
        showTickedBackground();
        showMessageBox(this,
                       QStringLiteral("Cannot change graph background while graph is present."));
        return;
    }
    graphBackground_ = colour;
    showTickedBackground();
    graph1_->setGraphBackground(colour);
    form4_->setGraphBackground(colour);
}

void Form1::showTickedBackground() {
    space4a_->setChecked(graphBackground_ == whiteGraphBackground);
    space4b_->setChecked(graphBackground_ == grayGraphBackground);
}

void Form1::showAbout() {
    if (!about_) {
        about_ = std::make_unique<About>();
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
}

void Form1::showHelp() {
    openHelp(this, helpFilePath());
}

// ---- The run's view of the window ----

RunMode Form1::selectedMode() {
    return option4_->isChecked() ? RunMode::ListFile : RunMode::InternalBank;
}

FrequencySelection Form1::selectedFrequencies() {
    FrequencySelection selection;
    selection.startExponent =
        selectedValue<int>({{option11_, 5}, {option1_, 6}, {option2_, 7}, {option5_, 8}});
    selection.endExponent =
        selectedValue<int>({{option6_, 7}, {option7_, 8}, {option8_, 9}, {option12_, 10}});
    selection.stepFraction = selectedValue<double>({{option9_, 0.0001}, {option10_, 0.00001}});
    return selection;
}

bool Form1::targetLineTicked() {
    return check1_->isChecked();
}

QLineEdit* Form1::lineEditFor(Field field) {
    switch (field) {
    case Field::Text1:
        return text1_;
    case Field::Text2:
        return text2_;
    case Field::Text3:
        return text3_;
    case Field::Text4:
        return text4_;
    case Field::Text5:
        return text5_;
    case Field::Text6:
        return text6_;
    case Field::Text7:
        return text7_;
    case Field::Text8:
        return text8_;
    case Field::Text10:
        return text10_;
    case Field::Text9:
        break;
    }
    return nullptr;
}

std::string Form1::fieldText(Field field) {
    if (field == Field::Text9) {
        return text9_->toPlainText().toStdString();
    }
    return lineEditFor(field)->text().toStdString();
}

void Form1::setFieldText(Field field, const std::string& text) {
    if (field == Field::Text9) {
        text9_->setPlainText(withNewlineBreaks(text));
        return;
    }
    lineEditFor(field)->setText(QString::fromStdString(text));
}

void Form1::showResultLabels() {
    label9_->show();
    label10_->show();
}

void Form1::setStartCaption(const std::string& caption) {
    command1_->setText(QString::fromStdString(caption));
}

void Form1::repaintStartButton() {
    command1_->repaint();
}

void Form1::repaintMainWindow() {
    repaint();
}

void Form1::showMessage(const std::string& text) {
    showMessageBox(this, QString::fromStdString(text));
}

void Form1::beep() {
    soundBeep();
}

void Form1::setGraphComments(const std::string& comments) {
    form4_->setComments(withNewlineBreaks(comments));
}

void Form1::showGraph() {
    graph1_->show();
    graph1_->repaint();
    form4_->show();
    form4_->repaint();
    hide();
}

} // namespace bypass
