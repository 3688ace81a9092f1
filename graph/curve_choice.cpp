/*
 * Numbers the drawn curves for a list and asks the user for one of them. The list keeps the order
 * of the vector, so a row's position is also the curve's index.
 */
#include "graph/curve_choice.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace bypass {

// The number shown is one more than the index, so index 2 reads "3. ..."; it also tells apart
// curves with equal labels.
QStringList curveChoices(const std::vector<DrawnCurve>& curves) {
    QStringList choices;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        choices.push_back(
            QStringLiteral("%1. %2").arg(i + 1).arg(QString::fromStdString(curveLabel(curves[i]))));
    }
    return choices;
}

std::optional<std::size_t> askWhichCurve(QWidget* parent, const QString& title,
                                         const std::vector<DrawnCurve>& curves) {
    // No curve gives nothing and a single curve gives index 0, so the dialog below has at least
    // two rows.
    if (curves.size() <= 1) {
        return curves.empty() ? std::nullopt : std::optional<std::size_t>(0);
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("curveChoice"));
    dialog.setWindowTitle(title);
    auto* label = new QLabel(QStringLiteral("&Curve:"), &dialog);
    auto* choice = new QComboBox(&dialog);
    choice->setObjectName(QStringLiteral("curveChoiceList"));
    choice->addItems(curveChoices(curves));
    // With three curves this selects row 2, the last one drawn.
    choice->setCurrentIndex(static_cast<int>(curves.size()) - 1);
    label->setBuddy(choice);
    choice->setAccessibleName(QStringLiteral("Curve"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(choice);
    layout->addWidget(buttons);
    choice->setFocus();
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // At least two rows exist and one was preselected, so the index is not the -1 of an empty
    // selection.
    return static_cast<std::size_t>(choice->currentIndex());
}

} // namespace bypass
