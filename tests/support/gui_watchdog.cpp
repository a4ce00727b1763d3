#include "support/gui_watchdog.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

#include "support/gui_harness.h"

namespace testing_support {
namespace {

GuiWatchdog* g_instance = nullptr;

// On the GUI thread: the test fails and every open dialog is rejected, so that a waiting exec returns.
void FailAndCloseDialogs(const std::string& name) {
  ADD_FAILURE() << "watchdog: " << name << " ran past its limit (a modal dialog left open?)";
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog != nullptr && dialog->isVisible()) dialog->reject();
  }
}

}  // namespace

GuiWatchdog::GuiWatchdog(std::chrono::seconds limit) : limit_(limit) {
  g_instance = this;
  thread_ = std::thread([this] { Watch(); });
}

GuiWatchdog::~GuiWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
  g_instance = nullptr;
}

GuiWatchdog* GuiWatchdog::instance() { return g_instance; }

void GuiWatchdog::OnTestStart(const ::testing::TestInfo& info) {
  {
    std::lock_guard lock(mutex_);
    ++test_number_;
    running_ = true;
    fire_ = false;
    test_name_ = std::string(info.test_suite_name()) + "." + info.name();
  }
  changed_.notify_all();
}

void GuiWatchdog::OnTestEnd(const ::testing::TestInfo&) {
  {
    std::lock_guard lock(mutex_);
    running_ = false;
  }
  changed_.notify_all();
}

void GuiWatchdog::Fire() {
  {
    std::lock_guard lock(mutex_);
    fire_ = true;
  }
  changed_.notify_all();
}

void GuiWatchdog::Watch() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!running_) {
      changed_.wait(lock);
      continue;
    }
    // Until the test ends, the limit passes or Fire is called.
    const long number = test_number_;
    changed_.wait_for(lock, limit_, [&] { return stop_ || fire_ || !running_ || test_number_ != number; });
    if (stop_ || test_number_ != number || !running_) continue;
    fire_ = false;
    const std::string name = test_name_;
    QMetaObject::invokeMethod(qApp, [name] { FailAndCloseDialogs(name); }, Qt::QueuedConnection);
    // A test that still runs after a second period does not wait in an event loop: end the process.
    if (!changed_.wait_for(lock, limit_, [&] { return stop_ || !running_ || test_number_ != number; })) {
      std::fprintf(stderr, "watchdog: %s hangs; the test binary ends\n", name.c_str());
      std::fflush(stderr);
      std::_Exit(1);
    }
  }
}

void FireGuiWatchdog() {
  if (GuiWatchdog* w = GuiWatchdog::instance()) w->Fire();
}

}  // namespace testing_support
