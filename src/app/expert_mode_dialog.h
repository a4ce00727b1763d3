// The Expert Mode window: the settings the run takes from Sortavo/Vedra and Brisko, the counts of each
// step as the worker reaches it, Start and Abort of the whole pipeline, and View, Export and the two
// rankings of its structures. Closing the window during a run stops the worker and waits for it.
#pragma once

#include <QDialog>

#include <atomic>
#include <map>
#include <string>

#include "workbench/expert_mode.h"
#include "app/ranking_dialog.h"
#include "gui/worker_runner.h"

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

class ExpertModeDialog : public QDialog {
 public:
  ExpertModeDialog(RankingDialog::Services services, QWidget* parent = nullptr);
  ~ExpertModeDialog() override;

  // The spectrum of the run; false when it has no peaks to rate against.
  bool SetSpectrum(const TranSpec& spectrum);

  bool Start();
  void Abort();
  bool Busy() const { return runner_.Busy(); }
  // Whether an abort or a close asked the worker to stop.
  bool StopRequested() const { return abortRequest_.load() != 0; }
  void View();
  void Export();
  void RankBySubstructures();
  void RankByFragmentation();
  // The popup of the "KARVEN" group with its items enabled as the results allow; the caller owns it.
  QMenu* MakeStructuresMenu();

  ExpertMode& pipeline() { return pipeline_; }
  std::string Text(int field) const;
  QPushButton* button(const std::string& text) const;
  // Called with each ranking window before it runs (tests close it).
  void SetRankingHook(std::function<void(RankingDialog&)> hook) { rankingHook_ = std::move(hook); }
  // Called on the worker thread with each text (tests pace the run by it).
  void SetTextHook(std::function<void(int, const std::string&)> hook) { textHook_ = std::move(hook); }

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void ShowTexts(const std::map<int, std::string>& texts);
  void EnableControls(bool on);
  void Say(const std::string& text);
  void StopWorker();
  template <class Dialog>
  void OpenRanking();

  RankingDialog::Services services_;
  ExpertMode pipeline_;
  std::map<int, QLabel*> values_;
  QGroupBox* karven_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* abort_ = nullptr;
  QPushButton* view_ = nullptr;
  QPushButton* rank_ = nullptr;
  QPushButton* exit_ = nullptr;
  std::atomic<int> abortRequest_{0};
  std::function<void(RankingDialog&)> rankingHook_;
  std::function<void(int, const std::string&)> textHook_;
  WorkerRunner runner_;
};
