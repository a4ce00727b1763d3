// The Brisko window: the molecular mass source, the limits of reliability and count, the bounds in force,
// the rating worker with its progress, and the suggested formulas with their context menu (Save, KARVEN,
// Undo or Redo of the derivatisation). The work lies in BriskoModel; Abort and closing reach the running
// fit through the stop request.
#pragma once

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "workbench/brisko_model.h"
#include "spectra/transpec.h"
#include "gui/worker_runner.h"

class FilePicker;
class ModuleOpener;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class UserMessages;
class atomtab;

class BriskoDialog : public QDialog {
 public:
  // The structure generator opens through `dialogs` with the generator input and the formulas.
  struct Services {
    UserMessages* messages = nullptr;
    FilePicker* picker = nullptr;
    ModuleOpener* dialogs = nullptr;
  };

  // The window over a model that has read its learn file; the model is set up here.
  BriskoDialog(std::unique_ptr<BriskoModel> model, const TranSpec& spectrum, Services services, QWidget* parent);
  ~BriskoDialog() override;

  bool Start();
  void Abort();
  bool Busy() const { return runner_.Busy(); }
  // The stop request the running fit reads (raised by Abort and by closing).
  const std::atomic<int>& StopRequest() const { return stop_; }
  void EditElements();
  void Generator();
  void Save();
  void Undo();
  void Redo();
  // The context menu's entries at this moment ("Save", "KARVEN", and "Undo Manipulation" or "Redo
  // Manipulation"); empty when none is shown.
  std::vector<std::string> ContextEntries() const;

  BriskoModel& model() { return *model_; }
  QTreeWidget* table() const { return table_; }
  QListWidget* massList() const { return masses_; }
  QLabel* boundsText() const { return bounds_; }
  QProgressBar* progress() const { return progress_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* generatorButton() const { return generator_; }
  QPushButton* exitButton() const { return exit_; }
  QDoubleSpinBox* statisticSpin() const { return statistic_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Build();
  void ToControls();
  void FillMassList();
  void UpdateMassControls();
  void UpdateLimitControls();
  void EnableButtons(bool idle);
  void FillRows();
  void ShowBounds(bool consistent);
  void Ended(const std::string& message);
  void StopWorker();
  void ShowContextMenu(const QPoint& at);
  std::vector<std::size_t> SelectedRows() const;

  std::unique_ptr<BriskoModel> model_;
  TranSpec spectrum_;
  Services services_;
  std::atomic<int> stop_{0};
  bool idle_ = true;

  QButtonGroup* source_ = nullptr;
  QDoubleSpinBox* statistic_ = nullptr;
  QListWidget* masses_ = nullptr;
  QSpinBox* userMass_ = nullptr;
  QLineEdit* solutionMass_ = nullptr;
  QCheckBox* evenElectron_ = nullptr;
  QCheckBox* minPrecOn_ = nullptr;
  QSpinBox* minPrec_ = nullptr;
  QLineEdit* resultPrecision_ = nullptr;
  QCheckBox* maxCandOn_ = nullptr;
  QSpinBox* maxCand_ = nullptr;
  QLineEdit* resultCandidates_ = nullptr;
  QLabel* bounds_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTreeWidget* table_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* edit_ = nullptr;
  QPushButton* abort_ = nullptr;
  QPushButton* generator_ = nullptr;
  QPushButton* exit_ = nullptr;
  WorkerRunner runner_;
};

// Opens Brisko on a copy of `spectrum` with the class information: the learn file of the paths record
// first, and without it ".lrn file not found !" and no window. False when nothing was opened.
bool RunBriskoDialog(const TranSpec& spectrum, const std::vector<ClassInfo>& classes,
                     BriskoDialog::Services services, QWidget* parent);
