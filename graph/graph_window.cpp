#include "graph_window.h"

#include "canvas_view.h"
#include "graph_data_window.h"
#include "grid.h"
#include "window_twips.h"

#include <QCloseEvent>
#include <QPalette>
#include <QPushButton>

namespace bypass {

namespace {

constexpr int buttonTopTwips = 7080;
constexpr int buttonHeightTwips = 375;

} // namespace

GraphWindow::GraphWindow(GraphCanvases& canvases, GraphDataWindow& dataWindow, QWidget* parent)
    : QWidget(parent, Qt::Window), canvases_(canvases), printing_(canvases, dataWindow) {
    setObjectName(QStringLiteral("graph1"));
    setWindowTitle(
        QStringLiteral("Tessaro Bypass Capacitor Impedance Calculator Graphical Output"));
    setFont(canvasFont(true));
    const QRect client = screenRect(330, 480, graphCanvasWidthTwips, graphCanvasHeightTwips);
    // The canvas has a fixed size, so the window has too.
    setFixedSize(client.size());
    // The place is the client area's; the frame goes around it.
    setGeometry(client);
    setAutoFillBackground(true);

    view_ = new CanvasView(canvases_.graph, this);
    view_->setGeometry(0, 0, client.width(), client.height());

    colourBackground(canvases_.graph.background());

    // Created after the view, the buttons lie in front of the canvas.
    connect(addButton("Command5", QStringLiteral("Show Grid"), 240, 1335), &QPushButton::clicked,
            this, &GraphWindow::showGrid);
    connect(addButton("Command2", QStringLiteral("Run Another"), 2400, 1335), &QPushButton::clicked,
            this, &GraphWindow::runAnotherClicked);
    connect(addButton("Command1", QStringLiteral("Clear graph"), 3960, 1335), &QPushButton::clicked,
            this, &GraphWindow::clearGraphClicked);
    connect(addButton("Command4", QStringLiteral("Print Graph"), 6600, 1335), &QPushButton::clicked,
            this, &GraphWindow::printGraph);
    connect(addButton("Command3", QStringLiteral("End"), 8160, 855), &QPushButton::clicked, this,
            &GraphWindow::endClicked);
}

QPushButton* GraphWindow::addButton(const char* name, const QString& caption, int leftTwips,
                                    int widthTwips) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(screenRect(leftTwips, buttonTopTwips, widthTwips, buttonHeightTwips));
    return button;
}

void GraphWindow::setGraphBackground(QColor colour) {
    canvases_.graph.setBackground(colour);
    colourBackground(colour);
    refresh();
}

void GraphWindow::colourBackground(QColor colour) {
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
}

void GraphWindow::refresh() {
    view_->refresh();
}

void GraphWindow::showGrid() {
    drawGrid(canvases_.frame, canvases_.graph);
    refresh();
}

void GraphWindow::printGraph() {
    printing_.printGraph(this);
}

void GraphWindow::closeEvent(QCloseEvent* event) {
    // Closed, the window would only be hidden, leaving no window on the screen
    // while the main window stays hidden; the main window decides instead.
    event->ignore();
    emit closeRequested();
}

void GraphWindow::showEvent(QShowEvent* event) {
    // The canvas is drawn on while the window is hidden.
    refresh();
    QWidget::showEvent(event);
}

} // namespace bypass
