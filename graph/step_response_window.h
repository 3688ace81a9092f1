// The Step Response window: for each drawn curve whose run has a net with a
// VRM, the rail's droop for a load step in time, its peak marked, the worst
// case any load can cause as a line and the rail's allowed ripple as a band;
// the droop of every curve shown saved as CSV and the picture as PNG.
#pragma once

#include "graph/curve_step_response.h"
#include "graph/drawn_curve.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace bypass {

class StepResponseWindow : public QWidget {
    Q_OBJECT
  public:
    explicit StepResponseWindow(QWidget* parent = nullptr);

    void showCurves(const std::vector<DrawnCurve>& curves);
    const std::vector<CurveStepResponse>& responses() const { return responses_; }
    QString summaryText() const;
    // Writes the droop of every curve shown (stepResponsesCsv), or the plot
    // as PNG, through the safe writer, never over a file of a drawn run; the
    // problem, or "".
    std::string saveCsv(const std::string& fileName) const;
    std::string savePicture(const std::string& fileName) const;

  private:
    void recompute();
    std::string refusedName(const std::string& fileName) const;
    // The save dialog (asking before an existing file is replaced), the
    // save, and its problem in a message box.
    void saveAsked(const QString& nameFilter, QString& lastPath,
                   std::string (StepResponseWindow::*save)(const std::string&) const);
    void saveCsvAsked();
    void savePictureAsked();

    std::vector<DrawnCurve> curves_;
    std::vector<CurveStepResponse> responses_;
    QLineEdit* ampsEdit_;
    QLineEdit* riseEdit_;
    QCheckBox* logTime_;
    bool ampsTyped_ = false; // the load step as typed, not the rail's
    QLabel* summary_;
    QWidget* plot_;
    QString csvPath_, picturePath_; // what the save dialogs propose next
};

} // namespace bypass
