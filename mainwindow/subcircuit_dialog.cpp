/*
 * Shows a modal list of names and hands back the index of the one picked, counted in the vector it
 * was given. Filtering only hides rows, and each item carries its own index, so the answer does
 * not depend on what is shown. Typing runs applyFilter, which hides rows, moves the selection if
 * needed and updates the count. Both it and a change of selection end in selectionChanged, which
 * enables the Add button only while chosen() has a value.
 */
#include "mainwindow/subcircuit_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace bypass {

namespace {

// Where a list item keeps the index of its name.
constexpr int indexRole = Qt::UserRole;

} // namespace

SubcircuitDialog::SubcircuitDialog(const QString& fileName, const std::vector<std::string>& names,
                                   QWidget* parent)
    : QDialog(parent), nameCount_(names.size()) {
    setObjectName(QStringLiteral("subcircuitChoice"));
    setWindowTitle(QStringLiteral("Choose Subcircuit"));

    auto* heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setWordWrap(true);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(QStringLiteral("\"%1\" holds %2 parts. Choose the one to add to the list:")
                         .arg(fileName)
                         .arg(names.size()));

    auto* filterLabel = new QLabel(QStringLiteral("&Find:"), this);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filter_);
    // The field has the focus, so the arrow and page keys reach it first; eventFilter passes them
    // on to the list.
    filter_->installEventFilter(this);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(filter_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("subcircuits"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true); // a library may hold thousands
    for (size_t i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(names[i]), list_);
        // Stored as qulonglong, a type QVariant holds on every platform, whatever size_t is there;
        // chosen() reads it back as the same type.
        item->setData(indexRole, static_cast<qulonglong>(i));
    }
    shown_ = new QLabel(this);
    shown_->setObjectName(QStringLiteral("shownCount"));

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Add"));
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double click accepts directly, without going through the Add button, so the button's
    // enabled state does not guard this way out.
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(list_, &QListWidget::itemSelectionChanged, this, &SubcircuitDialog::selectionChanged);
    connect(filter_, &QLineEdit::textChanged, this, &SubcircuitDialog::applyFilter);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(filterRow);
    layout->addWidget(list_);
    layout->addWidget(shown_);
    layout->addWidget(buttons_);
    resize(440, 420);

    if (list_->count() > 0) {
        list_->setCurrentRow(0);
    }
    // The field is still empty, so textChanged has not fired. This first call fills in the count
    // label and sets the state of the Add button; it needs list_, shown_ and buttons_ to exist
    // already.
    applyFilter(QString());
    filter_->setFocus();
}

bool SubcircuitDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == filter_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // sendEvent delivers the key to the list before it returns, and returning true then
            // keeps the line edit from handling the same key as well.
            QCoreApplication::sendEvent(list_, event);
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<size_t> SubcircuitDialog::chosen() const {
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // A row stays selected when it is hidden, so a hidden selection counts as none. With single
    // selection, front() is the only entry.
    if (selected.isEmpty() || selected.front()->isHidden()) {
        return std::nullopt;
    }
    return static_cast<size_t>(selected.front()->data(indexRole).toULongLong());
}

void SubcircuitDialog::applyFilter(const QString& text) {
    int shownCount = 0;
    QListWidgetItem* firstShown = nullptr;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        // Every string contains the empty one, so clearing the field shows all the names again.
        const bool shown = item->text().contains(text, Qt::CaseInsensitive);
        item->setHidden(!shown);
        if (shown) {
            ++shownCount;
            if (firstShown == nullptr) {
                firstShown = item;
            }
        }
    }
    // The selection stays on a name that is shown, so OK adds what is seen.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    // With LM1, LM2 and AD8 listed and LM1 selected, typing "ad" hides LM1 and the selection moves
    // to AD8. Clearing the field then keeps AD8, since it is still shown. If nothing matches,
    // nothing stays selected, and the next text that does match selects its first row.
    if (selected.isEmpty() || selected.front()->isHidden()) {
        list_->clearSelection();
        if (firstShown != nullptr) {
            // The current item is where the arrow keys start from, and the selected one is what
            // chosen() reads. Qt keeps the two apart, so both are set.
            list_->setCurrentItem(firstShown);
            firstShown->setSelected(true);
        }
    }
    if (QListWidgetItem* current = list_->currentItem(); current != nullptr) {
        list_->scrollToItem(current);
    }
    shown_->setText(text.isEmpty()
                        ? QStringLiteral("%1 parts").arg(nameCount_)
                        : QStringLiteral("%1 of %2 parts").arg(shownCount).arg(nameCount_));
    // Called directly because the list signals only real changes of selection: an empty list never
    // signals, and Add would stay enabled.
    selectionChanged();
}

void SubcircuitDialog::selectionChanged() {
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(chosen().has_value());
}

std::optional<size_t> SubcircuitDialog::ask(QWidget* parent, const std::string& fileName,
                                            const std::vector<std::string>& names) {
    SubcircuitDialog dialog(QString::fromStdString(fileName), names, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Read while the dialog still exists, as the answer comes from its list widget.
    return dialog.chosen();
}

} // namespace bypass
