// A window that shows a text the program wrote (an analysis, a compliance
// summary) read-only in a fixed-pitch face, so its columns line up, with Copy
// for the whole text and Close.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;

namespace bypass {

class TextReportDialog : public QDialog {
    Q_OBJECT
  public:
    TextReportDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

    // Shows the text in a window of its own that goes away when closed, without
    // waiting for it; the window is returned for whoever wants to keep it.
    static TextReportDialog* showText(const QString& title, const QString& text, QWidget* parent);

  private:
    void copyText();

    QPlainTextEdit* textBox_;
};

} // namespace bypass
