// The about box: the program's name and version, and an OK button that hides
// it again. It is not modal.
#pragma once

#include <QWidget>

namespace bypass {

class About : public QWidget {
    Q_OBJECT

  public:
    explicit About(QWidget* parent = nullptr);
};

} // namespace bypass
