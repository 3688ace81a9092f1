// "Optimise...": the fewest (or cheapest) capacitors of a library that hold
// a target over a band, searched on a thread of its own with its progress,
// the current best and its bound shown, stopped by Cancel or Escape; the
// answer as a table of parts and counts with its proof, saved as a list file
// or shown on the graph.
#pragma once

#include "engine/optimiser/library_file.h"
#include "engine/optimiser/optimiser.h"
#include "mainwindow/optimise_search.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace bypass {

class WorkerPool;

class OptimiseDialog : public QDialog {
    Q_OBJECT
  public:
    // The search runs on `pool`'s workers (none: on its own thread alone).
    explicit OptimiseDialog(WorkerPool* pool, QWidget* parent = nullptr);
    ~OptimiseDialog() override;

    // The fields a new dialog starts with: the main window's target and band.
    void setTarget(const QString& ohms);
    void setBand(double fromHz, double toHz);

    // After "Show on graph": the list file saved for the run; else nothing.
    const std::optional<QString>& listToShow() const { return listToShow_; }
    // The flat target the search held (the target field's text), for the
    // run that shows it; nothing when a mask was the target.
    std::optional<QString> flatTarget() const;
    // The net file the search held the target in (empty: none), for the run
    // that shows it, so that its curve is the impedance the answer proved.
    QString netOfSearch() const;
    bool isSearching() const { return search_.isRunning(); }

    // Escape and Cancel stop a search that goes on; otherwise they close.
    void reject() override;

  private:
    QLineEdit* addField(QFormLayout& fields, const char* name, const QString& caption);
    QLineEdit* addFileField(QFormLayout& fields, const char* name, const QString& caption);
    void startSearch();
    void showProgress();
    void showResult(const OptimiseResult& result);
    void setSearching(bool searching);
    // Asks where and writes the chosen bank as a list file; the path saved.
    std::optional<QString> saveList();
    void useAsListFile();
    void showOnGraph();

    OptimiseSearch search_;
    QTimer poll_;
    QLineEdit* library_ = nullptr;
    QLineEdit* fromHz_ = nullptr;
    QLineEdit* toHz_ = nullptr;
    QLineEdit* target_ = nullptr;
    QLineEdit* mask_ = nullptr;
    QLineEdit* net_ = nullptr;
    QComboBox* objective_ = nullptr;
    QLineEdit* maxTotal_ = nullptr;
    QLineEdit* timeLimit_ = nullptr;
    QWidget* inputs_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* useAsList_ = nullptr;
    QPushButton* showOnGraph_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QLabel* problem_ = nullptr;
    QLabel* summary_ = nullptr;
    QTableWidget* parts_ = nullptr;

    // What the search shown was asked and found.
    LibraryFile libraryFile_;
    std::vector<std::string> inputPaths_; // library, mask, net: never written over
    std::optional<OptimiseResult> result_;
    QString savedPath_;
    std::optional<QString> listToShow_;
};

} // namespace bypass
