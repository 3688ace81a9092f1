// The graph window graph1: the graph canvas with the buttons along its bottom
// edge and a readout line above them. Show Grid, Save Curve and Print Graph
// are carried out here; Run Another, Clear graph, End and closing the window
// are the main window's to carry out.
#pragma once

#include "engine/tolerance/monte_carlo.h"
#include "graph/drawn_curve.h"
#include "graph/graph_canvases.h"
#include "graph/graph_printing.h"
#include "graph/plot_view_frame.h"
#include "graph/zoomed_graph.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

class QAction;
class QLabel;
class QPushButton;

namespace bypass {

class CanvasView;
class ContributorItem;
class GraphDataWindow;
class StepResponseWindow;
class WorkerPool;
class ZoomPanControl;

class GraphWindow : public QWidget {
    Q_OBJECT
  public:
    GraphWindow(GraphCanvases& canvases, GraphDataWindow& dataWindow, QWidget* parent = nullptr);

    // Sets the graph canvas's background, which erases its drawing, and the
    // window's, and repaints.
    void setGraphBackground(QColor colour);
    // Repaints the window with the graph canvas as it stands.
    void refresh();

    // The curves drawn this session, in drawing order, for the readout and
    // Save Curve (the last one); the main window owns them and calls this
    // again whenever they change. They must outlive the window.
    void showDrawnCurves(const std::vector<DrawnCurve>& curves);

    // The readout's line for the point under the pointer (or where the arrow
    // keys have moved it), as shown under the plot.
    QString readoutLine() const;
    // The same in full, a line for the frequency and one for each curve: the
    // plot's tooltip and the readout's accessible description.
    QString readoutText() const { return readoutText_; }

    // The workers the Monte Carlo runs on; none: the calling thread (the same bits).
    void setWorkerPool(WorkerPool* pool) { pool_ = pool; }
    // Tolerance Envelope (Ctrl+T, the plot's context menu): the Monte Carlo
    // of the last curve's tolerances, its envelope shown under the curves and
    // its yield in the graph data window; Escape stops it.
    void showToleranceEnvelope();
    // Step Response (the plot's context menu): the droop for a load step of
    // every drawn curve whose run has a net with a VRM, in its own window.
    void showStepResponse();
    StepResponseWindow* stepResponseWindow() const { return stepResponseWindow_; }
    // The envelope shown under the curves, if any.
    const std::optional<ToleranceEnvelope>& toleranceEnvelope() const { return envelope_; }
    // Net Contributors (the plot's context menu, a tick item): each curve's
    // VRM, plane and bank alone, dashed, on the screen only.
    ContributorItem& contributors() const { return *contributors_; }

    // The logo printed on the page; the main window owns the picture.
    void setPrintLogo(const QImage& logo) { printing_.page().setLogo(logo); }
    GraphPrinting& printing() { return printing_; }

    // The part of the graph the plot shows: the wheel zooms about the
    // pointer, a drag pans, a double click or Home goes back to the fixed
    // frame. The canvases, printing and pictures keep the fixed frame.
    const PlotViewFrame& plotView() const;
    void setPlotView(const PlotViewFrame& view);
    // The axis labels the plot shows now.
    ShownAxisLabels shownAxisLabels() const;

  signals:
    void runAnotherClicked(); // Command2
    void clearGraphClicked(); // Command1
    void endClicked();        // Command3
    // The window frame's close control. The window stays open; the main
    // window decides what closing means.
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The plot grows with the window; the buttons and the readout keep their
    // sizes, along the bottom edge.
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The plot's keys: Left and Right move the readout (with Shift ten
    // steps), Ctrl+C copies its line.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPushButton* addButton(const char* name, const QString& caption, int leftTwips, int widthTwips);
    // The window's own background, which shows wherever the canvas does not.
    void colourBackground(QColor colour);
    void showGrid();   // Command5
    void printGraph(); // Command4
    void saveCurve();  // Command6
    // Save Graph...: the graph canvas as PNG, SVG or PDF, as the name ends.
    void saveGraph(int pngDotsPerInch);
    void showReadout(const QString& line);
    // The readout moved by the keyboard, the tooltip shown at its marker.
    void stepReadout(int steps);
    // The zoom and pan of the plot, and the plot drawn for the view shown.
    void setUpZoom();
    void showPlotView(const PlotViewFrame& view);
    // The readout's frequency at a point of the canvas in the view, and the
    // range and step the arrow keys move it by.
    std::optional<double> readoutFrequencyAt(QPointF twips) const;
    double lowestShownHz() const;
    double highestShownHz() const;
    double readoutStepDecadesShown() const;

    GraphCanvases& canvases_;
    GraphPrinting printing_;
    CanvasView* view_;
    const std::vector<DrawnCurve>* curves_;
    QPushButton* saveCurveButton_ = nullptr;
    QLabel* readout_ = nullptr;
    QString readoutLine_;
    QString readoutText_;
    std::optional<double> readoutHz_; // where the readout stands; none off the plot
    QString saveDialogPath_;          // Save Curve proposes the last name chosen
    QString graphPicturePath_;        // Save Graph proposes the last name chosen
    GraphDataWindow& dataWindow_;
    WorkerPool* pool_ = nullptr;
    QAction* envelopeAction_ = nullptr;
    std::optional<ToleranceEnvelope> envelope_; // on the screen only, never printed
    bool envelopeRunning_ = false;
    StepResponseWindow* stepResponseWindow_ = nullptr; // a child, made when first asked for
    ContributorItem* contributors_ = nullptr;
    ZoomPanControl* zoom_ = nullptr;
    ShownAxisLabels zoomedLabels_; // as last painted, while zoomed
    QSize designedSize_;
};

} // namespace bypass
