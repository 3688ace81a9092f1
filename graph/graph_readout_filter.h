// Reading values off a widget that shows the graph: as the pointer moves, the
// line for the point under it is worked out and handed on (for a status
// line) and set as the widget's tooltip; a left click (not a drag) copies the
// line to the clipboard. Outside the plot there is no line.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace bypass {

class GraphReadoutFilter : public QObject {
    Q_OBJECT
  public:
    // Where a point of the widget lies on the graph canvas, in twips.
    using TwipsAt = std::function<QPointF(QPoint widgetPosition)>;
    // The line for a point of the canvas; empty where there is none.
    using LineAt = std::function<QString(QPointF twips)>;
    // Receives the current line, empty when the pointer has none or has left.
    using ShowLine = std::function<void(const QString& line)>;
    // Receives the line just copied.
    using Copied = std::function<void(const QString& line)>;

    // Watches `widget` (and turns its mouse tracking on) for as long as both
    // live; the widget is the filter's parent.
    GraphReadoutFilter(QWidget& widget, TwipsAt twipsAt, LineAt lineAt, ShowLine showLine,
                       Copied copied = {});

    const QString& currentLine() const { return line_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showLineAt(QPoint widgetPosition);
    void show(const QString& line);

    QWidget& widget_;
    TwipsAt twipsAt_;
    LineAt lineAt_;
    ShowLine showLine_;
    Copied copied_;
    QString line_;
    std::optional<QPoint> pressedAt_; // where the left button went down, while it is held
};

// Maps a widget's points to a canvas of widthTwips x heightTwips shown over
// the whole widget, whatever its size now.
GraphReadoutFilter::TwipsAt twipsScaledToWidget(const QWidget& widget, int widthTwips,
                                                int heightTwips);

} // namespace bypass
