// The graph data window Form4: the legend canvas, with the comments box of
// the graph shown in front of its lower part.
#pragma once

#include "graph_canvases.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace bypass {

class CanvasView;

class GraphDataWindow : public QWidget {
    Q_OBJECT
  public:
    explicit GraphDataWindow(GraphCanvases& canvases, QWidget* parent = nullptr);

    // The comments box Text2.
    QString comments() const;
    void setComments(const QString& text);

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

  private:
    // The window, the label and the box take the canvas's background colour.
    void colourBackgrounds(QColor colour);

    GraphCanvases& canvases_;
    CanvasView* view_;
    QLabel* label2_;
    QPlainTextEdit* text2_;
};

} // namespace bypass
