/*
 * Answers a modal dialog through an event filter on the whole application, which spots the dialog
 * being shown and queues the callback for the event loop to run.
 */
#include "support/gui_harness.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

namespace testing_support {

class ModalAnswer::Filter : public QObject {
 public:
  explicit Filter(std::function<void(QDialog*)> answer) : answer_(std::move(answer)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !answered_) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog != nullptr && dialog->isModal()) {
        // Set before the callback runs, so a dialog that the callback itself opens gets no answer
        // from this object.
        answered_ = true;
        // The pointer turns null if the dialog is destroyed before the queued call runs, and the
        // answer is then dropped.
        QPointer<QDialog> target(dialog);
        QMetaObject::invokeMethod(
            this, [this, target] { if (target) answer_(target); }, Qt::QueuedConnection);
      }
    }
    return false;
  }

  bool answered_ = false;

 private:
  std::function<void(QDialog*)> answer_;
};

ModalAnswer::ModalAnswer(std::function<void(QDialog*)> answer) : filter_(new Filter(std::move(answer))) {
  qApp->installEventFilter(filter_);
}

ModalAnswer::~ModalAnswer() {
  qApp->removeEventFilter(filter_);
  delete filter_;
}

bool ModalAnswer::answered() const { return filter_->answered_; }

}  // namespace testing_support
