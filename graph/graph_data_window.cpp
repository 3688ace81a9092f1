#include "graph/graph_data_window.h"

#include "graph/canvas_view.h"
#include "graph/curve_reports.h"
#include "graph/text_report_dialog.h"
#include "graph/window_twips.h"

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
    setObjectName(QStringLiteral("Form4"));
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
    label2_ = new QLabel(QStringLiteral("Comments"), this);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(screenRect(120, 3480, 1815, 255));
    label2_->setAutoFillBackground(true);
    // Black on the window's own white or gray, whatever the desktop theme.
    setColour(label2_, QPalette::WindowText, QColor(0, 0, 0));

    text2_ = new QPlainTextEdit(this);
    text2_->setObjectName(QStringLiteral("Text2"));
    text2_->setGeometry(screenRect(commentsLeftTwips, 3840, commentsWidthTwips, 2655));
    // With a horizontal scroll bar a line runs on until its line break.
    text2_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text2_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text2_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setColour(text2_, QPalette::Text, QColor(0, 0, 0));

    // Shown only after a run with a target, just above the comments; it hides
    // the legend rows of curves 10 and later while it is there.
    text3_ = new QPlainTextEdit(this);
    text3_->setObjectName(QStringLiteral("Text3"));
    text3_->setGeometry(screenRect(commentsLeftTwips, 2640, commentsWidthTwips, 780));
    text3_->setReadOnly(true);
    text3_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text3_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    text3_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setColour(text3_, QPalette::Text, QColor(0, 0, 0));
    text3_->hide();

    command1_ = new QPushButton(QStringLiteral("Analysis"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setGeometry(screenRect(5280, 3440, 1335, 375));
    connect(command1_, &QPushButton::clicked, this, &GraphDataWindow::showAnalysis);

    colourBackgrounds(canvases_.legend.background());
    showDrawnCurves(noCurves);
}

void GraphDataWindow::showDrawnCurves(const std::vector<DrawnCurve>& curves) {
    curves_ = &curves;
    const QString compliance = QString::fromStdString(complianceSummary(curves)).trimmed();
    text3_->setPlainText(compliance);
    text3_->setToolTip(compliance);
    text3_->setVisible(!compliance.isEmpty());
    command1_->setEnabled(!curves.empty());
    command1_->setToolTip(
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

QString GraphDataWindow::complianceText() const {
    return text3_->toPlainText();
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
    return text2_->toPlainText();
}

void GraphDataWindow::setComments(const QString& text) {
    text2_->setPlainText(text);
}

void GraphDataWindow::setGraphBackground(QColor colour) {
    canvases_.legend.setBackground(colour);
    colourBackgrounds(colour);
    refresh();
}

void GraphDataWindow::colourBackgrounds(QColor colour) {
    setColour(this, QPalette::Window, colour);
    setColour(label2_, QPalette::Window, colour);
    setColour(text2_, QPalette::Base, colour);
    setColour(text3_, QPalette::Base, colour);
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
