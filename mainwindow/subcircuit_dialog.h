// The part to add from a maker's SPICE model library that holds several:
// its subcircuits that no other one calls, in file order, narrowed as a
// name is typed; Add (or a double click, or Enter) adds the one selected.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace bypass {

class SubcircuitDialog : public QDialog {
    Q_OBJECT
  public:
    SubcircuitDialog(const QString& fileName, const std::vector<std::string>& names,
                     QWidget* parent = nullptr);

    // The index in `names` of the subcircuit selected; nothing while none is.
    std::optional<size_t> chosen() const;

    // Asks modally; the index chosen on OK, nothing on Cancel or when the
    // window is closed.
    static std::optional<size_t> ask(QWidget* parent, const std::string& fileName,
                                     const std::vector<std::string>& names);

  protected:
    // Up, Down, Page Up and Page Down typed in the Find field move through
    // the names, so the keyboard never has to leave the field.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Shows only the names that hold the filter's text (any case), keeping
    // a selection among them.
    void applyFilter(const QString& text);
    void selectionChanged();

    QLineEdit* filter_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* shown_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    size_t nameCount_ = 0;
};

} // namespace bypass
