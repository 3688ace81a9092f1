/*
 * Changes what Return does on a button and what Tab does in a text box by means of event filters,
 * so neither widget has to be subclassed. Each filter is a child of the widget it watches, so it
 * is deleted along with it and needs no other owner.
 */
#include "graph/keyboard_habits.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace bypass {

namespace {

class ReturnPresses : public QObject {
  public:
    explicit ReturnPresses(QPushButton* button) : QObject(button), button_(button) {
        button->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == button_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button_->isEnabled()) {
                // Shows the button going down and emits clicked a moment later, after this filter
                // has returned.
                button_->animateClick();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QPushButton* button_;
};

class ControlTabTypesTab : public QObject {
  public:
    explicit ControlTabTypesTab(QPlainTextEdit* box) : QObject(box), box_(box) {
        box->setTabChangesFocus(true);
        box->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The modifiers must be Ctrl alone. In a read-only box the key is still swallowed but
            // types nothing.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                if (!box_->isReadOnly()) {
                    box_->insertPlainText(QStringLiteral("\t"));
                }
                return true;
            }
            // Qt types the tab after all when no other control takes the
            // focus; the box keeps it then, and types nothing.
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                if (QWidget* next = nextStop(key->key() == Qt::Key_Tab)) {
                    next->setFocus(key->key() == Qt::Key_Tab ? Qt::TabFocusReason
                                                             : Qt::BacktabFocusReason);
                }
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    // Follows the circular focus chain from the box until it finds a visible, enabled Tab stop in
    // the same window. Coming back round to the box means there is no other, and the result is
    // null. Widgets with a focus proxy are passed over.
    QWidget* nextStop(bool forward) const {
        QWidget* widget = box_;
        do {
            widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
            const bool stop = (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisible() &&
                              widget->isEnabled() && widget->window() == box_->window() &&
                              widget->focusProxy() == nullptr;
            if (stop && widget != box_) {
                return widget;
            }
        } while (widget != box_);
        return nullptr;
    }

    QPlainTextEdit* box_;
};

} // namespace

void pressOnReturn(QPushButton* button) {
    new ReturnPresses(button);
}

void tabLeavesBox(QPlainTextEdit* box) {
    new ControlTabTypesTab(box);
}

} // namespace bypass
