// The modeless match-value window beside the spectra view: a formula is entered, its fit to the current
// spectrum runs on a worker, and the value, the fit report and the fitted spectrum come back; the view
// draws the formula and the fit over the measured spectrum. A new formula stops the fit still running.
#pragma once

#include <QDialog>

#include <atomic>
#include <functional>
#include <string>

#include "gui/worker_runner.h"
#include "workbench/matchvalue_model.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TranSpecWin;
class UserMessages;

class MatchvalueDialog : public QDialog {
 public:
  // `current` is the document's record the view shows; it outlives the dialog. `repaint` redraws the view.
  MatchvalueDialog(TranSpecWin& current, UserMessages* messages, std::function<void()> repaint,
                   QWidget* parent = nullptr);
  ~MatchvalueDialog() override;

  // Reads the formula box; a valid formula starts its fit (stopping the one running), an invalid one is
  // refused with a message. Either way the view is handed the current formula.
  void Enter();
  bool Busy() const { return runner_.Busy(); }
  // Stops the running fit and waits for its worker; nothing of it is kept.
  void StopFit();

  const MatchvalueModel& model() const { return model_; }
  QComboBox* formulaBox() const { return formula_; }
  QLabel* statusLabel() const { return status_; }
  QPlainTextEdit* reportEdit() const { return report_; }
  QPushButton* enterButton() const { return enter_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // The window has no close box; Escape leaves it open (the view's command closes it).
  void reject() override {}

 private:
  void Ended(const std::string& message);
  void HandToView();

  MatchvalueModel model_;
  TranSpecWin& current_;
  UserMessages* messages_;
  std::function<void()> repaint_;
  QComboBox* formula_;
  QLabel* status_;
  QPlainTextEdit* report_;
  QPushButton* enter_;
  std::atomic<int> stop_{0};
  MatchvalueModel::Fit result_;  // the worker's, read once its end has arrived
  WorkerRunner runner_;
};
