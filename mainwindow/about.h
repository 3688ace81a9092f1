// The about box: the program's name and version, and an OK button that hides
// it again, as Enter and Escape do. It is not modal.
#pragma once

#include <QWidget>

class QKeyEvent;

namespace bypass {

class About : public QWidget {
    Q_OBJECT

  public:
    explicit About(QWidget* parent = nullptr);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace bypass
