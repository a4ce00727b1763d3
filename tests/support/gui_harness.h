// What the GUI tests share: the watchdog of the GUI test main and answers to modal dialogs.
#pragma once

#include <QDialog>

#include <functional>

namespace testing_support {

// The GUI test main arms a watchdog for every test. When a test runs longer than the watchdog's limit
// (KARVEN_GUI_WATCHDOG_SECONDS, 120 by default) - as when it waits in the `exec` of a modal dialog that
// nobody closes - the watchdog records a failure of that test on the GUI thread and rejects every open
// dialog, so the test ends instead of hanging; a test that still has not ended after a second period ends
// the process with a message naming it.
//
// Fires the watchdog of the running test at once, from any thread (for the harness's own test).
void FireGuiWatchdog();

// Runs `answer` on the next modal dialog shown (a message box, a query, a file picker), queued on the GUI
// thread once the dialog is visible; one dialog per call. The object removes itself when it goes out of
// scope.
class ModalAnswer {
 public:
  explicit ModalAnswer(std::function<void(QDialog*)> answer);
  ~ModalAnswer();
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;
  bool answered() const;

 private:
  class Filter;
  Filter* filter_;
};

}  // namespace testing_support
