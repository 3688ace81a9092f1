// "Target from rail...": the classic target impedance of a supply rail, the
// supply voltage times the allowed ripple divided by the load step, worked
// out as the three values are typed, for the target impedance field.
#pragma once

#include "engine/analysis/rail_target.h"

#include <QDialog>

#include <optional>
#include <string>

class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLineEdit;

namespace bypass {

class RailTargetDialog : public QDialog {
    Q_OBJECT
  public:
    explicit RailTargetDialog(QWidget* parent = nullptr);

    // The target field's text for the values as they stand; nothing while
    // they are not usable.
    std::optional<std::string> fieldText() const { return fieldText_; }
    // The rail as it stands, when its values are usable.
    std::optional<RailTarget> rail() const { return rail_; }

    // Asks for the rail, modal; the target field's text on OK, nothing on
    // Cancel or when the window is closed.
    static std::optional<std::string> ask(QWidget* parent);
    // The same, giving the rail itself (its field text is railTargetFieldText).
    static std::optional<RailTarget> askRail(QWidget* parent);

  private:
    QLineEdit* addField(QFormLayout& fields, const char* name, const QString& caption);
    // Works the target out again from the fields as they stand.
    void recompute();

    QLineEdit* supplyVolts_ = nullptr;
    QLineEdit* ripplePercent_ = nullptr;
    QLineEdit* stepAmps_ = nullptr;
    QLabel* formula_ = nullptr;
    QLabel* problem_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    std::optional<std::string> fieldText_;
    std::optional<RailTarget> rail_;
};

} // namespace bypass
