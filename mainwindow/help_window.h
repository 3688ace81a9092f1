// The help page in a window of the program's own, for a desktop whose viewer
// could not show it: the page as installed, with a line saying why it is
// shown here.
#pragma once

#include <QWidget>

class QKeyEvent;
class QLabel;
class QTextBrowser;

namespace bypass {

class HelpWindow : public QWidget {
    Q_OBJECT

  public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page, with why the desktop's viewer did not (worded to follow
    // "the desktop's viewer could not show it: "). False, with nothing shown,
    // when the page cannot be read.
    bool showPage(const QString& pageFile, const QString& viewerProblem);

    QTextBrowser& browser() { return *browser_; }
    QString note() const;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* note_ = nullptr;
    QTextBrowser* browser_ = nullptr;
};

} // namespace bypass
