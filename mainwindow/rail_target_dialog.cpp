/*
 * Shows a modal dialog that works out a target impedance from three typed values. Each edit runs
 * recompute(), which passes the texts to targetFromRailTexts and sets the labels, the OK button
 * and the two stored results from its answer. The static ask functions run the dialog and hand
 * back one of those results, so what the caller gets is what the last edit left.
 */
#include "mainwindow/rail_target_dialog.h"

#include "engine/analysis/rail_target.h"
#include "platform/screen_fit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace bypass {

namespace {

// The graph draws a target line from this impedance up.
constexpr double lowestTargetLineOhms = 0.00001;

// Stands in the formula label while the values give no result; railTargetFormula's text replaces
// it once they do.
constexpr const char* formulaAlone = "Z = V x ripple / I";

} // namespace

RailTargetDialog::RailTargetDialog(QWidget* parent) : QDialog(parent) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("railTarget"));
    setWindowTitle(QStringLiteral("Target from rail"));

    auto* fields = new QFormLayout;
    supplyVolts_ = addField(*fields, "supplyVolts", QStringLiteral("Supply voltage (V)"));
    ripplePercent_ = addField(*fields, "ripplePercent", QStringLiteral("Allowed ripple (%)"));
    stepAmps_ = addField(*fields, "stepAmps", QStringLiteral("Load step (A)"));

    formula_ = new QLabel(this);
    formula_->setObjectName(QStringLiteral("formula"));
    formula_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(formula_);
    layout->addWidget(problem_);
    layout->addWidget(buttons_);

    // Wide enough for the formula with long values, so the window does not
    // jump as they are typed.
    formula_->setMinimumWidth(formula_->fontMetrics().horizontalAdvance(
        QStringLiteral("Z = V x ripple / I = ") + QString(44, QLatin1Char('0'))));
    // No edit has happened yet, so this call gives the labels and the OK button their first state.
    // It has to come after all of them are created, since recompute() uses them unchecked.
    recompute();
}

// Setting a text in here would run recompute() while later fields and the labels are still null,
// so the fields start empty.
QLineEdit* RailTargetDialog::addField(QFormLayout& fields, const char* name,
                                      const QString& caption) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(name));
    connect(field, &QLineEdit::textChanged, this, &RailTargetDialog::recompute);
    fields.addRow(caption, field);
    return field;
}

void RailTargetDialog::recompute() {
    const RailTargetResult result =
        targetFromRailTexts(supplyVolts_->text().toStdString(),
                            ripplePercent_->text().toStdString(), stepAmps_->text().toStdString());
    const bool usable = result.error.empty();
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(usable);
    if (!usable) {
        // Both results are cleared together, so neither accessor can return a value from an
        // earlier, usable set of texts.
        fieldText_.reset();
        rail_.reset();
        formula_->setText(QString::fromLatin1(formulaAlone));
        problem_->setText(QString::fromStdString(result.error));
        return;
    }
    fieldText_ = railTargetFieldText(result.target);
    rail_ = result.target;
    formula_->setText(QString::fromStdString(railTargetFormula(result.target)));
    // This is a note and not a refusal: OK stays enabled. For example 1 V, 0.1 % and 200 A give
    // 0.000005 ohm, which is below the limit.
    problem_->setText(result.target.impedanceOhms < lowestTargetLineOhms
                          ? QStringLiteral("The graph draws no target line below 0.00001 ohm.")
                          : QString());
}

std::optional<std::string> RailTargetDialog::ask(QWidget* parent) {
    RailTargetDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // OK is enabled only while the values are usable, so an accepted dialog holds a text. It is
    // returned by value, as the dialog ends with this function.
    return dialog.fieldText();
}

std::optional<RailTarget> RailTargetDialog::askRail(QWidget* parent) {
    RailTargetDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.rail();
}

} // namespace bypass
