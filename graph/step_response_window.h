// The Step Response window: for each drawn curve whose run has a net with a
// VRM, the rail's droop for a load step in time, its peak marked and the
// worst case any load can cause as a line; the curve saved as CSV and the
// picture as PNG.
#pragma once

#include "engine/transient/step_response.h"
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

struct CurveStepResponse {
    std::string colourName;
    std::optional<StepResponse> response;
    std::string error; // the engine's refusal, when there is no response
};

// The step response of one drawn curve's run in its net.
CurveStepResponse curveStepResponse(const DrawnCurve& curve, const StepLoad& load);

class StepResponseWindow : public QWidget {
    Q_OBJECT
  public:
    explicit StepResponseWindow(QWidget* parent = nullptr);

    void showCurves(const std::vector<DrawnCurve>& curves);
    const std::vector<CurveStepResponse>& responses() const { return responses_; }
    QString summaryText() const;
    // Writes the first response's droop (time_s, droop_v); the problem, or "".
    std::string saveCsv(const std::string& fileName) const;
    std::string savePicture(const std::string& fileName) const;

  private:
    void recompute();
    void saveCsvAsked();
    void savePictureAsked();

    std::vector<DrawnCurve> curves_;
    std::vector<CurveStepResponse> responses_;
    QLineEdit* ampsEdit_;
    QLineEdit* riseEdit_;
    QCheckBox* logTime_;
    QLabel* summary_;
    QWidget* plot_;
};

} // namespace bypass
