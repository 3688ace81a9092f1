/*
 * Lets the user pick a power net file, see its elements and edit its values as text. loadFile
 * fills the fields from a file; netFromFields goes the other way, turning the fields back into
 * file text and running the net file reader over it, so typed values meet the reader's own checks.
 * save and the live list of elements both build on that. unchangedFile_, valuesFile_ and
 * valuesEdited_ record how the fields relate to a file on disk, and accept decides from them
 * whether OK uses a file as it is, reads it, saves to it or refuses.
 */
#include "mainwindow/net_dialog.h"

#include "engine/files/file_problem.h"
#include "engine/files/net_write.h"
#include "platform/file_dialog.h"
#include "platform/screen_fit.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <map>
#include <optional>

namespace bypass {

namespace {

std::string valueText(const std::optional<double>& value) {
    return value ? netNumberText(*value) : std::string();
}

// The file's values of one table.key, as the fields show them: derived
// values are shown in the form the file gave (a bandwidth, not the L it gives).
std::string fieldValue(const PowerNet& net, const std::string& table, const std::string& key) {
    if (table == "vrm" && net.vrm) {
        const VrmModel& vrm = *net.vrm;
        const bool fromBandwidth = vrm.inductanceSource == NetValueSource::FromBandwidth;
        if (key == "resistance_ohm") {
            return netNumberText(vrm.resistanceOhms);
        }
        // Either the inductance or the bandwidth is shown, never both: netFromFields then writes
        // back the one the file gave, and the other field stays blank.
        if (key == "inductance_h") {
            return fromBandwidth ? std::string() : netNumberText(vrm.inductanceHenries);
        }
        return fromBandwidth ? valueText(vrm.bandwidthHz) : std::string();
    }
    if (table == "plane" && net.plane) {
        const PlaneModel& plane = *net.plane;
        const bool fromGeometry = plane.capacitanceSource == NetValueSource::FromGeometry;
        // Holds a line for each plane field of the constructor. A key without one makes keys.at()
        // throw, so a new plane field needs a line here too. The capacitance is left blank when it
        // was worked out from the geometry, as the bandwidth's inductance is above.
        const std::map<std::string, std::optional<double>> keys = {
            {"capacitance_f",
             fromGeometry ? std::nullopt : std::optional<double>(plane.capacitanceFarads)},
            {"area_m2", plane.areaSquareMetres},
            {"thickness_m", plane.thicknessMetres},
            {"relative_permittivity", plane.relativePermittivity},
            {"loss_tangent", plane.lossTangent},
            {"length_m", plane.lengthMetres},
            {"width_m", plane.widthMetres}};
        return valueText(keys.at(key));
    }
    if (table == "spreading" && net.spreading) {
        return netNumberText(key == "inductance_h" ? net.spreading->inductanceHenries
                                                   : net.spreading->resistanceOhms);
    }
    if (table == "mounting") {
        return valueText(net.mountingInductanceHenries);
    }
    if (table == "rail") {
        return valueText(net.railVoltageVolts);
    }
    return {};
}

// A field's text as a TOML value: a plain number as it stands, anything else
// ("3.2 nH") as a string, which the reader reads with its unit.
std::string tomlValue(const QString& text) {
    const std::string trimmed = text.trimmed().toStdString();
    bool isNumber = false;
    QString(text.trimmed()).toDouble(&isNumber);
    if (isNumber) {
        return trimmed;
    }
    std::string quoted = "\"";
    for (const char ch : trimmed) {
        // An unescaped quote or backslash would end the TOML string early or change its meaning:
        // 3"x becomes "3\"x".
        if (ch == '"' || ch == '\\') {
            quoted += '\\';
        }
        quoted += ch;
    }
    return quoted + "\"";
}

std::string henries(double value) {
    return netNumberText(value) + " H";
}

} // namespace

std::string netElementsText(const PowerNet& net) {
    std::string text;
    if (net.vrm) {
        text += "VRM: R = " + netNumberText(net.vrm->resistanceOhms) +
                " ohm, L = " + henries(net.vrm->inductanceHenries);
        // The inductance printed before this is the derived one, so the line also names the
        // bandwidth it came from, which is what the value field shows.
        if (net.vrm->inductanceSource == NetValueSource::FromBandwidth && net.vrm->bandwidthHz) {
            text += " (from the bandwidth, " + netNumberText(*net.vrm->bandwidthHz) + " Hz)";
        }
        text += "\n";
    }
    if (net.plane) {
        text += "Plane: C = " + netNumberText(net.plane->capacitanceFarads) + " F";
        if (net.plane->capacitanceSource == NetValueSource::FromGeometry) {
            text += " (from the geometry)";
        }
        text += ", loss tangent " + netNumberText(net.plane->lossTangent);
        if (net.plane->firstCavityResonanceHz) {
            text += ", first cavity resonance " +
                    netNumberText(*net.plane->firstCavityResonanceHz) + " Hz";
        }
        text += "\n";
    }
    if (net.spreading) {
        text += "Spreading: L = " + henries(net.spreading->inductanceHenries) +
                ", R = " + netNumberText(net.spreading->resistanceOhms) + " ohm\n";
    }
    if (net.mountingInductanceHenries) {
        text += "Mounting: L = " + henries(*net.mountingInductanceHenries) + " for every part\n";
    }
    if (net.railVoltageVolts) {
        text += "Rail: " + netNumberText(*net.railVoltageVolts) + " V\n";
    }
    for (const NetPart& part : net.parts) {
        text += "Part " + std::to_string(part.entry) + ":";
        if (part.mountingInductanceHenries) {
            text += " mounting L = " + henries(*part.mountingInductanceHenries);
        }
        if (!part.dcBias.empty()) {
            text += " bias curve of " + std::to_string(part.dcBias.size()) + " points";
        }
        if (part.cost) {
            text += " cost " + netNumberText(*part.cost);
        }
        text += " (kept as in the file)\n";
    }
    return text.empty() ? "No elements: the bank alone.\n" : text;
}

NetDialog::NetDialog(const QString& netFilePath, QWidget* parent) : QDialog(parent) {
    // Its whole frame on the screen, whatever the scale.
    keepOnScreenWhenShown(*this);
    setObjectName(QStringLiteral("netDialog"));
    setWindowTitle(QStringLiteral("Net"));

    pathField_ = new QLineEdit(netFilePath, this);
    pathField_->setObjectName(QStringLiteral("netFile"));
    auto* browse = new QPushButton(QStringLiteral("&Browse..."), this);
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QPushButton::clicked, this, &NetDialog::browse);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Net file"), this));
    fileRow->addWidget(pathField_, 1);
    fileRow->addWidget(browse);

    auto* values =
        new QGroupBox(QStringLiteral("Values (SI units, or with a unit: \"3.2 nH\")"), this);
    auto* columns = new QHBoxLayout(values);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // The rows of one table must stay together. netFromFields opens a [table] header whenever the
    // table changes from one filled field to the next, and TOML refuses a table that is defined
    // twice, as would happen with a "vrm" row added after the "spreading" rows.
    addValueField(*left, "vrm", "resistance_ohm", QStringLiteral("VRM R (ohm)"));
    addValueField(*left, "vrm", "inductance_h", QStringLiteral("VRM L (H)"));
    addValueField(*left, "vrm", "bandwidth_hz", QStringLiteral("or VRM bandwidth (Hz)"));
    addValueField(*left, "spreading", "inductance_h", QStringLiteral("Spreading L (H)"));
    addValueField(*left, "spreading", "resistance_ohm", QStringLiteral("Spreading R (ohm)"));
    addValueField(*left, "mounting", "inductance_h", QStringLiteral("Mounting L (H)"));
    addValueField(*left, "rail", "voltage_v", QStringLiteral("Rail voltage (V)"));
    addValueField(*right, "plane", "capacitance_f", QStringLiteral("Plane C (F)"));
    addValueField(*right, "plane", "area_m2", QStringLiteral("or area (m2)"));
    addValueField(*right, "plane", "thickness_m", QStringLiteral("and thickness (m)"));
    addValueField(*right, "plane", "relative_permittivity", QStringLiteral("er"));
    addValueField(*right, "plane", "loss_tangent", QStringLiteral("Loss tangent"));
    addValueField(*right, "plane", "length_m", QStringLiteral("Length (m)"));
    addValueField(*right, "plane", "width_m", QStringLiteral("Width (m)"));

    elements_ = new QPlainTextEdit(this);
    elements_->setObjectName(QStringLiteral("elements"));
    elements_->setReadOnly(true);
    elements_->setMinimumHeight(elements_->fontMetrics().lineSpacing() * 6);
    problem_ = new QLabel(this);
    problem_->setObjectName(QStringLiteral("problem"));
    problem_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* none = buttons->addButton(QStringLiteral("&No net"), QDialogButtonBox::ResetRole);
    none->setObjectName(QStringLiteral("noNet"));
    // Closes through QDialog::accept, not the override, which would ask for a file name or save.
    // The empty path together with an accepted dialog is what tells "no net" from Cancel in ask().
    connect(none, &QPushButton::clicked, this, [this] {
        chosenPath_.clear();
        QDialog::accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &NetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(values);
    layout->addWidget(new QLabel(QStringLiteral("Elements of the net"), this));
    layout->addWidget(elements_);
    layout->addWidget(problem_);
    layout->addWidget(buttons);

    // Comes last because loadFile writes to the value fields, the element list and the problem
    // label, which must all exist by then.
    if (!netFilePath.isEmpty()) {
        loadFile();
    } else {
        showElements(loaded_);
    }
}

// Makes one row and records it in values_, the list that loadFile fills and netFromFields reads,
// in the order of the calls. `table` and `key` are kept as pointers, so they must outlive the
// dialog, as string literals do. They also form the object name, such as "vrm.inductance_h".
void NetDialog::addValueField(QFormLayout& form, const char* table, const char* key,
                              const QString& caption) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QString::fromLatin1(table) + QLatin1Char('.') + QString::fromLatin1(key));
    field->setAccessibleName(caption);
    // textEdited comes from the user's typing and not from setText, so loadFile can fill the
    // fields without marking them as edited.
    connect(field, &QLineEdit::textEdited, this, [this] {
        // Cleared at the first keystroke and not set again by typing the old value back; loadFile
        // or save sets it. valuesFile_ stays, since the values still come from that file.
        unchangedFile_.clear();
        valuesEdited_ = true;
        const NetFileRead read = netFromFields();
        if (read.error.empty()) {
            // While the text does not read, the list keeps the elements of the last net that did,
            // and the reason is shown below it.
            showElements(read.net);
            showProblem(QString());
        } else {
            showProblem(QString::fromStdString(read.key.empty() ? read.reason
                                                                : read.key + ": " + read.reason));
        }
    });
    form.addRow(caption, field);
    values_.push_back({table, key, field});
}

void NetDialog::browse() {
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.proposedPath = pathField_->text();
    request.nameFilters = {QStringLiteral("Net files (*.toml)"), QStringLiteral("All files (*)")};
    if (const std::optional<QString> chosen = askFileName(this, request)) {
        pathField_->setText(*chosen);
        // Read at once, so the fields show the chosen file. Should the read fail, the path field
        // already names the new file while the values are still the old ones; valuesFile_ tells
        // accept so.
        loadFile();
    }
}

bool NetDialog::loadFile() {
    const NetFileRead read = readNetFile(pathField_->text().toStdString());
    if (!read.error.empty()) {
        showProblem(QString::fromStdString(read.error));
        return false;
    }
    // Nothing was changed before this line, so a failed read returns with the fields, loaded_ and
    // the three markers as they were.
    loaded_ = read.net;
    for (const ValueField& value : values_) {
        value.field->setText(QString::fromStdString(fieldValue(loaded_, value.table, value.key)));
    }
    // Set together, here and in save: the fields and this file now agree, so OK has nothing to
    // write.
    unchangedFile_ = pathField_->text();
    valuesFile_ = unchangedFile_;
    valuesEdited_ = false;
    showElements(loaded_);
    showProblem(QString());
    return true;
}

// Builds file text from the fields and has the reader parse it, so that units, limits and derived
// values are handled as for a file on disk. With 1e-3 as VRM R and 3.2 nH as VRM L the text is a
// [vrm] line, then resistance_ohm = 1e-3, then inductance_h = "3.2 nH". It runs at each edit and
// again in save, and changes nothing in the dialog.
NetFileRead NetDialog::netFromFields() const {
    std::string text;
    const char* table = nullptr;
    for (const ValueField& value : values_) {
        // A blank field is left out altogether. A table whose fields are all blank gets no header
        // either, which is how clearing its fields removes an element from the net.
        if (value.field->text().trimmed().isEmpty()) {
            continue;
        }
        // Compared as text, since equal string literals need not share one address.
        if (table == nullptr || std::string(table) != value.table) {
            table = value.table;
            text += std::string("[") + table + "]\n";
        }
        text += std::string(value.key) + " = " + tomlValue(value.field->text()) + "\n";
    }
    // The tables the dialog does not edit, as the file has them.
    PowerNet kept;
    // The net that save writes is made of the fields and these three members alone. Anything else
    // that PowerNet comes to hold without a field here must be copied too, or saving drops it from
    // the file.
    kept.parts = loaded_.parts;
    kept.tolerance = loaded_.tolerance;
    kept.distribution = loaded_.distribution;
    text += netFileText(kept);
    NetFileRead read = readNetText(text, pathField_->text().toStdString());
    read.net.fileName = pathField_->text().toStdString();
    return read;
}

bool NetDialog::save() {
    const NetFileRead read = netFromFields();
    // Values that do not read stop here, before the file is touched.
    if (!read.error.empty()) {
        showProblem(
            QString::fromStdString(read.key.empty() ? read.reason : read.key + ": " + read.reason));
        // Stays open with the problem shown.
        return false;
    }
    if (const std::optional<FileProblem> problem =
            saveNetFile(read.net, pathField_->text().toStdString())) {
        showProblem(QString::fromStdString(problem->message()));
        return false;
    }
    // Taken over after the write has succeeded: a failed save leaves loaded_ and the markers
    // alone, and OK tries the write again.
    loaded_ = read.net;
    unchangedFile_ = pathField_->text();
    valuesFile_ = unchangedFile_;
    valuesEdited_ = false;
    showElements(loaded_);
    showProblem(QString());
    return true;
}

// The checks run from the least intrusive to the most: no name, a file used as it is, another
// existing file, and last a write. The paths that close the dialog set chosenPath_ first; the
// others leave it open with a problem shown.
void NetDialog::accept() {
    if (pathField_->text().trimmed().isEmpty()) {
        showProblem(QStringLiteral("Name the net file, or choose No net."));
        return;
    }
    // A file read and left as it is stays untouched, with its comments and
    // the units its quantities were written with.
    if (pathField_->text() == unchangedFile_) {
        chosenPath_ = pathField_->text();
        QDialog::accept();
        return;
    }
    // A file typed in by name that the values did not come from is never
    // written over: untouched values mean "use that file", edited ones are kept
    // here until the user says where they go.
    if (pathField_->text() != valuesFile_ && QFileInfo::exists(pathField_->text())) {
        if (!valuesEdited_) {
            // When the file does not read, loadFile has shown why and the dialog stays open.
            if (loadFile()) {
                chosenPath_ = pathField_->text();
                QDialog::accept();
            }
            return;
        }
        showProblem(QString::fromStdString(
            "The file \"" + printableName(pathField_->text().toStdString()) +
            "\" is not the one these values came from and is not replaced: read it with "
            "Browse..., or name a new file for these values."));
        return;
    }
    if (save()) {
        chosenPath_ = pathField_->text();
        QDialog::accept();
    }
}

void NetDialog::showElements(const PowerNet& net) {
    elements_->setPlainText(QString::fromStdString(netElementsText(net)));
}

void NetDialog::showProblem(const QString& text) {
    problem_->setText(text);
    // A wrapped problem (a long file name) needs more lines than the window
    // had room for: it grows rather than cutting the reason off.
    if (isVisible()) {
        // Brings the layout up to date with the new text before its height is asked for.
        layout()->activate();
        const int needed = layout()->totalHeightForWidth(width());
        // Grows and never shrinks: with 420 needed in a window 400 high it becomes 420, and stays
        // so when a shorter problem follows.
        if (needed > height()) {
            resize(width(), needed);
        }
    }
}

// Callers must tell the two empty answers apart: no value means Cancel, so the net in use stays,
// while an empty path means that the user chose to run without one.
std::optional<QString> NetDialog::ask(QWidget* parent, const QString& netFilePath) {
    NetDialog dialog(netFilePath, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.chosenPath();
}

} // namespace bypass
