// The GC/MS report window: the interpretation of the spectrum runs on a worker (a proposal may run the
// structure generator for a long time), its progress shows below the report and Abort ends it, keeping
// what was written so far.
#pragma once

#include <QDialog>

#include <atomic>
#include <memory>
#include <string>

#include "gui/worker_runner.h"
#include "spectra/transpec.h"
#include "workbench/ms_belk.h"

class GeneratorRunToken;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class UserMessages;

class MsBelkDialog : public QDialog {
 public:
  MsBelkDialog(const TranSpec& spectrum, UserMessages* messages, QWidget* parent = nullptr);
  ~MsBelkDialog() override;

  // Starts the report; false (with the message shown) while another structure generation runs.
  bool Start();
  void Abort();
  bool Busy() const { return runner_.Busy(); }

  QPlainTextEdit* reportEdit() const { return report_; }
  QLabel* progressLabel() const { return progress_; }
  QPushButton* abortButton() const { return abort_; }
  QPushButton* exitButton() const { return exit_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Ended(const std::string& message);
  void StopWorker();

  TranSpec spectrum_;
  UserMessages* messages_;
  std::string run_folder_;
  std::atomic<int> stop_{0};
  std::unique_ptr<GeneratorRunToken> token_;
  MsBelkReport result_;  // the worker's, read once its end has arrived
  QPlainTextEdit* report_;
  QLabel* progress_;
  QPushButton* abort_;
  QPushButton* exit_;
  WorkerRunner runner_;
};
