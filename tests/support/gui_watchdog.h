// The GUI test main's watchdog (see gui_harness.h).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testing_support {

class GuiWatchdog : public ::testing::EmptyTestEventListener {
 public:
  explicit GuiWatchdog(std::chrono::seconds limit);
  ~GuiWatchdog() override;

  void OnTestStart(const ::testing::TestInfo& info) override;
  void OnTestEnd(const ::testing::TestInfo& info) override;
  // The limit of the running test is reached now.
  void Fire();

  static GuiWatchdog* instance();

 private:
  void Watch();

  std::chrono::seconds limit_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool fire_ = false;
  long test_number_ = 0;  // counts started tests; 0 before the first
  bool running_ = false;
  std::string test_name_;
  std::thread thread_;
};

}  // namespace testing_support
