// The molecular formula generator window: the mass interval, what is kept and how it is ranked, the
// observed peak group and the isotope filter; Start enumerates on a worker, refreshing the four counts,
// and lists the best formulas, which can be saved, turned back or forth by the derivatisation, or handed
// to Vedra or the structure generator. Edit... changes the element limits the next run works in.
#pragma once

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>

#include "gui/worker_runner.h"
#include "spectra/transpec.h"
#include "workbench/sumora_model.h"

class DialogFactory;
class FilePicker;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPoint;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class UserMessages;

class SumoraDialog : public QDialog {
 public:
  struct Services {
    UserMessages* messages = nullptr;
    FilePicker* picker = nullptr;
    DialogFactory* dialogs = nullptr;
  };
  SumoraDialog(const TranSpec& spectrum, Services services, QWidget* parent = nullptr);
  ~SumoraDialog() override;

  // Start: false when the settings are refused (the message is shown) or a run is going on.
  bool Start();
  void Abort();
  bool Busy() const { return runner_.Busy(); }
  void AddPeak();
  void DeletePeak();
  void Save();
  void Generator();
  // The Elements & Intervals window on the limits in force; the bounds text follows what it leaves.
  void EditElements();
  // Vedra with the selected formulas, or all of them without a selection.
  void Vedra();
  void Undo();
  void Redo();
  // The result list's context menu as a right click shows it (null when none is shown); each entry runs
  // its command.
  std::unique_ptr<QMenu> ContextMenu();

  SumoraModel& model() { return model_; }
  QDoubleSpinBox* lowerEdit() const { return lower_; }
  QDoubleSpinBox* upperEdit() const { return upper_; }
  QDoubleSpinBox* rankMassEdit() const { return rank_mass_; }
  QCheckBox* viewBox() const { return view_; }
  QCheckBox* highResolutionBox() const { return high_resolution_; }
  QButtonGroup* kindGroup() const { return kind_; }
  QButtonGroup* rankingGroup() const { return ranking_; }
  QLabel* countLabel(int kind) const { return counts_[kind]; }
  QSpinBox* peakMassEdit() const { return peak_mass_; }
  QDoubleSpinBox* intensityEdit() const { return intensity_; }
  QListWidget* peakList() const { return peak_list_; }
  QTreeWidget* results() const { return table_; }
  QPushButton* startButton() const { return start_; }
  QPushButton* abortButton() const { return abort_; }
  QPushButton* editButton() const { return edit_; }
  QPushButton* vedraButton() const { return vedra_; }
  QLabel* boundsText() const { return bounds_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ToModel();
  void FromModel();
  void ShowPeaks();
  void ShowCounts(const SumoraModel::Counts& counts);
  void FillRows();
  void EnableControls(bool idle);
  void Ended(const std::string& message);
  void StopWorker();
  void RunCommand(const std::string& entry);
  void ShowBounds();

  TranSpec spectrum_;
  Services services_;
  SumoraModel model_;
  std::atomic<int> stop_{0};
  QDoubleSpinBox* lower_;
  QDoubleSpinBox* upper_;
  QCheckBox* high_resolution_;
  QCheckBox* view_;
  QSpinBox* display_count_;
  QButtonGroup* kind_;
  QLabel* counts_[4];
  QButtonGroup* ranking_;
  QDoubleSpinBox* rank_mass_;
  QSpinBox* peak_mass_;
  QDoubleSpinBox* intensity_;
  QSpinBox* losses_;
  QPushButton* add_;
  QPushButton* delete_;
  QPushButton* reset_;
  QListWidget* peak_list_;
  QCheckBox* ignore_a3_;
  QCheckBox* isotope_test_;
  QLineEdit* mass_of_a_;
  QDoubleSpinBox* max_error1_;
  QDoubleSpinBox* max_error2_;
  QLabel* bounds_;
  QTreeWidget* table_;
  QPushButton* start_;
  QPushButton* edit_;
  QPushButton* abort_;
  QPushButton* vedra_;
  QPushButton* save_;
  QPushButton* generator_;
  QPushButton* exit_;
  WorkerRunner runner_;
};
