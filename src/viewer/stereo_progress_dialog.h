// The progress window of a stereoisomer generation: the number of isomers built so far and the Abort button
// that asks the engine to stop.
#pragma once

#include <QDialog>

#include <atomic>

class QLabel;
class QPushButton;

class StereoProgressDialog : public QDialog {
  Q_OBJECT

 public:
  // Modeless, over `parent`.
  explicit StereoProgressDialog(QWidget* parent);

  // The status word the Abort button stores the stop into (not owned; null: Abort does nothing).
  void SetAbortFlag(std::atomic<int>* flag) { flag_ = flag; }
  void SetLabel(const QString& text);
  void SetCount(int isomers);
  // Stores 1 in the status word: the engine stops at its next report.
  void OnAbort();

  QPushButton* abortButton() const { return abort_; }
  QString labelText() const;
  QString countText() const;

 protected:
  // Escape and the window's close button abort, as the Abort button does.
  void reject() override { OnAbort(); }

 private:
  std::atomic<int>* flag_ = nullptr;
  QLabel* label_;
  QLabel* count_;
  QPushButton* abort_;
};
