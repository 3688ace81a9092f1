// "Net...": the power net file for the window's runs. It picks the file,
// lists the net's elements and edits their main values (the regulator, the
// plane pair, the spreading, the mounting and the rail voltage); the file's
// [[part]] and [tolerance] tables are kept as they are. OK saves edited
// values to the file (through the safe writer; the file is written anew,
// without its comments) and uses it for every following run; a file read
// and not edited is used as it is. "No net" runs the bank alone again.
#pragma once

#include "engine/files/net_file.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace bypass {

// One line for each element of the net, as the dialog lists them: "VRM: R =
// 0.001 ohm, L = 3.2e-09 H", "Plane: C = ...", each part the file changes.
std::string netElementsText(const PowerNet& net);

class NetDialog : public QDialog {
    Q_OBJECT
  public:
    // Opens on the net file in use (empty: none).
    explicit NetDialog(const QString& netFilePath, QWidget* parent = nullptr);

    // The net file to use after OK: empty for no net.
    QString chosenPath() const { return chosenPath_; }

    // Reads the file named in the path field into the value fields; a problem
    // is shown under them and leaves the fields as they were.
    bool loadFile();
    // The net that the fields and the file's other tables make, as the net
    // file reader reads it; a problem in `error` (naming the key).
    NetFileRead netFromFields() const;
    // Saves the fields' net to the path field's file. Shows the problem and
    // returns false when the values or the file are refused.
    bool save();

    // Asks modally; the net file to use (empty: none) on OK, nothing on
    // Cancel.
    static std::optional<QString> ask(QWidget* parent, const QString& netFilePath);

  private:
    struct ValueField {
        const char* table;
        const char* key;
        QLineEdit* field;
    };
    void addValueField(QFormLayout& form, const char* table, const char* key,
                       const QString& caption);
    void browse();
    void showElements(const PowerNet& net);
    void showProblem(const QString& text);
    void accept() override;

    QLineEdit* pathField_ = nullptr;
    std::vector<ValueField> values_;
    QPlainTextEdit* elements_ = nullptr;
    QLabel* problem_ = nullptr;
    PowerNet loaded_; // the file as last read: its parts and tolerances are kept
    // The file the values were last read from or saved to, while no value
    // has been edited since: OK then uses it as it is, without rewriting it.
    QString unchangedFile_;
    // The file the values were last read from or saved to, edited or not; a
    // value typed since makes valuesEdited_ true.
    QString valuesFile_;
    bool valuesEdited_ = false;
    QString chosenPath_;
};

} // namespace bypass
