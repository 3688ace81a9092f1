// The graph data window Form4: the legend canvas, with the comments box of
// the graph shown in front of its lower part, how the curves stand against
// their targets above it, and the Analysis button.
#pragma once

#include "graph/drawn_curve.h"
#include "graph/graph_canvases.h"
#include "graph/text_report_dialog.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace bypass {

class CanvasView;

class GraphDataWindow : public QWidget {
    Q_OBJECT
  public:
    explicit GraphDataWindow(GraphCanvases& canvases, QWidget* parent = nullptr);

    // The comments box Text2.
    QString comments() const;
    void setComments(const QString& text);

    // The curves drawn this session, in drawing order, for the compliance
    // box and the analysis; the main window owns them and calls this again
    // whenever they change. They must outlive the window.
    void showDrawnCurves(const std::vector<DrawnCurve>& curves);

    // A curve's yield under its parts' tolerances, shown in the compliance
    // box after the compliance until the graph is cleared.
    void addToleranceYield(const QString& line);

    // The compliance box's text; empty (and the box hidden) while no curve
    // had a target.
    QString complianceText() const;
    // The analysis window, once Analysis has opened it and until it is closed.
    TextReportDialog* analysisWindow() const { return analysis_; }

    // Sets the legend canvas's background, which erases its drawing, and that
    // of the window, the "Comments" label and the comments box, and repaints.
    void setGraphBackground(QColor colour);
    // Repaints the window with the legend canvas as it stands.
    void refresh();

  signals:
    // The window frame's close control. The window stays open; the main
    // window decides what closing means.
    void closeRequested();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // The window, the label and the box take the canvas's background colour.
    void colourBackgrounds(QColor colour);
    void showAnalysis(); // Command1

    GraphCanvases& canvases_;
    const std::vector<DrawnCurve>* curves_;
    CanvasView* view_;
    QLabel* commentsLabel_;
    QPlainTextEdit* commentsBox_;
    QPlainTextEdit* complianceBox_;
    QPushButton* analysisButton_;
    QPointer<TextReportDialog> analysis_;
    QStringList yieldLines_;
    // Shows the compliance and the yields, hiding the box while both are empty.
    void showComplianceBox();
};

} // namespace bypass
