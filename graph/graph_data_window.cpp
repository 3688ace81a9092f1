#include "graph/graph_data_window.h"

#include "graph/canvas_view.h"
#include "graph/curve_reports.h"
#include "graph/keyboard_habits.h"
#include "graph/light_palette.h"
#include "graph/text_report_dialog.h"
#include "graph/window_twips.h"
#include "platform/screen_fit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

namespace bypass {

namespace {

constexpr int commentsLeftTwips = 120;
constexpr int commentsWidthTwips = 6495;
constexpr int commentsRightTwips = commentsLeftTwips + commentsWidthTwips;

const std::vector<DrawnCurve> noCurves;

QString analysisTitle() {
    return QStringLiteral("Tessaro Bypass Cap Graph Data: Analysis");
}

void setColour(QWidget* widget, QPalette::ColorRole role, QColor colour) {
    QPalette colours = widget->palette();
    colours.setColor(role, colour);
    widget->setPalette(colours);
}

} // namespace

GraphDataWindow::GraphDataWindow(GraphCanvases& canvases, QWidget* parent)
    : QWidget(parent, Qt::Window), canvases_(canvases), curves_(&noCurves) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("Form4"));
    // Light, as the canvas it shows, whatever the desktop's.
    setPalette(lightWindowPalette());
    setWindowTitle(QStringLiteral("Tessaro Bypass Cap Graph Data"));
    setFont(canvasFont(false));
    const QRect client = screenRect(4530, 1650, legendCanvasWidthTwips, legendCanvasHeightTwips);
    // The canvas has a fixed size, so the window has too.
    setFixedSize(client.size());
    // The place is the client area's; the frame goes around it.
    setGeometry(client);
    setAutoFillBackground(true);

    view_ = new CanvasView(canvases_.legend, this);
    // A file name too long for the legend's column is cut in its middle where
    // the comments box below ends, rather than at the window's edge.
    view_->setTextRightEdge(commentsRightTwips);
    view_->setGeometry(0, 0, client.width(), client.height());

    // Created after the view, the label and the box hide the canvas behind them.
    commentsLabel_ = new QLabel(QStringLiteral("Comments"), this);
    commentsLabel_->setObjectName(QStringLiteral("Label2"));
    commentsLabel_->setGeometry(screenRect(120, 3480, 1815, 255));
    commentsLabel_->setAutoFillBackground(true);
    // Black on the window's own white or gray, whatever the desktop theme.
    setColour(commentsLabel_, QPalette::WindowText, QColor(0, 0, 0));

    commentsBox_ = new QPlainTextEdit(this);
    commentsBox_->setObjectName(QStringLiteral("Text2"));
    commentsBox_->setGeometry(screenRect(commentsLeftTwips, 3840, commentsWidthTwips, 2655));
    // With a horizontal scroll bar a line runs on until its line break.
    commentsBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    commentsBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    commentsBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    commentsBox_->setAccessibleName(QStringLiteral("Comments"));
    tabLeavesBox(commentsBox_);
    setColour(commentsBox_, QPalette::Text, QColor(0, 0, 0));

    // Shown only after a run with a target, just above the comments; it hides
    // the legend rows of curves 10 and later while it is there.
    complianceBox_ = new QPlainTextEdit(this);
    complianceBox_->setObjectName(QStringLiteral("Text3"));
    complianceBox_->setGeometry(screenRect(commentsLeftTwips, 2640, commentsWidthTwips, 780));
    complianceBox_->setReadOnly(true);
    complianceBox_->setAccessibleName(QStringLiteral("How the curves stand against their targets"));
    complianceBox_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    complianceBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    complianceBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setColour(complianceBox_, QPalette::Text, QColor(0, 0, 0));
    complianceBox_->hide();

    analysisButton_ = new QPushButton(QStringLiteral("&Analysis"), this);
    analysisButton_->setObjectName(QStringLiteral("Command1"));
    analysisButton_->setGeometry(screenRect(5280, 3440, 1335, 375));
    connect(analysisButton_, &QPushButton::clicked, this, &GraphDataWindow::showAnalysis);
    pressOnReturn(analysisButton_);

    colourBackgrounds(canvases_.legend.background());
    showDrawnCurves(noCurves);
}

void GraphDataWindow::showDrawnCurves(const std::vector<DrawnCurve>& curves) {
    curves_ = &curves;
    if (curves.empty()) {
        yieldLines_.clear();
    }
    showComplianceBox();
    analysisButton_->setEnabled(!curves.empty());
    analysisButton_->setToolTip(
        curves.empty()
            ? QStringLiteral("No run has completed since the graph was cleared")
            : QStringLiteral("What makes each anti-resonance peak and what would lower it"));
    // An open analysis follows the curves.
    if (analysis_) {
        if (curves.empty()) {
            analysis_->close();
        } else {
            analysis_->setText(QString::fromStdString(curvesAnalysisText(curves)));
        }
    }
}

void GraphDataWindow::addToleranceYield(const QString& line) {
    yieldLines_.append(line);
    showComplianceBox();
}

void GraphDataWindow::showComplianceBox() {
    QStringList parts;
    const QString compliance = QString::fromStdString(complianceSummary(*curves_)).trimmed();
    if (!compliance.isEmpty()) {
        parts.append(compliance);
    }
    parts.append(yieldLines_);
    const QString text = parts.join(QLatin1Char('\n'));
    complianceBox_->setPlainText(text);
    complianceBox_->setToolTip(text);
    complianceBox_->setVisible(!text.isEmpty());
}

QString GraphDataWindow::complianceText() const {
    return complianceBox_->toPlainText();
}

void GraphDataWindow::showAnalysis() {
    if (curves_->empty()) {
        return;
    }
    const QString text = QString::fromStdString(curvesAnalysisText(*curves_));
    if (analysis_) {
        analysis_->setText(text);
        analysis_->raise();
        analysis_->activateWindow();
        return;
    }
    analysis_ = TextReportDialog::showText(analysisTitle(), text, this);
}

QString GraphDataWindow::comments() const {
    return commentsBox_->toPlainText();
}

void GraphDataWindow::setComments(const QString& text) {
    commentsBox_->setPlainText(text);
}

void GraphDataWindow::setGraphBackground(QColor colour) {
    canvases_.legend.setBackground(colour);
    colourBackgrounds(colour);
    refresh();
}

void GraphDataWindow::colourBackgrounds(QColor colour) {
    setColour(this, QPalette::Window, colour);
    setColour(commentsLabel_, QPalette::Window, colour);
    setColour(commentsBox_, QPalette::Base, colour);
    setColour(complianceBox_, QPalette::Base, colour);
}

void GraphDataWindow::refresh() {
    view_->refresh();
}

void GraphDataWindow::closeEvent(QCloseEvent* event) {
    // Closed, the window would only be hidden, leaving no window on the screen
    // while the main window stays hidden; the main window decides instead.
    event->ignore();
    emit closeRequested();
}

void GraphDataWindow::showEvent(QShowEvent* event) {
    // The canvas is drawn on while the window is hidden.
    refresh();
    QWidget::showEvent(event);
}

void GraphDataWindow::hideEvent(QHideEvent* event) {
    // The analysis belongs with the graph: it goes when the graph does (Run
    // Another, Clear graph).
    if (analysis_) {
        analysis_->close();
    }
    QWidget::hideEvent(event);
}

} // namespace bypass
