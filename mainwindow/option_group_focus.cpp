#include "mainwindow/option_group_focus.h"

#include <QEvent>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>

namespace bypass {

namespace {

// Qt moves the Tab stop of exclusive buttons to whichever one receives the
// focus, chosen or not (a press released off the button focuses it without
// choosing it), and before any has had the focus every button is a stop. This
// puts the stop back on the selected button whenever the choice changes or the
// focus leaves one of them.
class SelectedOptionTabStop : public QObject {
  public:
    explicit SelectedOptionTabStop(QGroupBox* frame)
        : QObject(frame), options_(frame->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
        for (QRadioButton* option : options_) {
            option->installEventFilter(this);
            connect(option, &QRadioButton::toggled, this, [this] { moveStopToSelected(); });
        }
        moveStopToSelected();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            moveStopToSelected();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void moveStopToSelected() {
        bool anySelected = false;
        for (const QRadioButton* option : options_) {
            anySelected = anySelected || option->isChecked();
        }
        for (QRadioButton* option : options_) {
            // With nothing selected every button stays a stop, so that the
            // frame can still be reached.
            const bool stop = option->isChecked() || !anySelected;
            const Qt::FocusPolicy policy = option->focusPolicy();
            option->setFocusPolicy(stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                        : Qt::FocusPolicy(policy & ~Qt::TabFocus));
        }
    }

    QList<QRadioButton*> options_;
};

} // namespace

void keepTabStopOnSelectedOption(QGroupBox* frame) {
    new SelectedOptionTabStop(frame);
}

} // namespace bypass
