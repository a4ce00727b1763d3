// Shared fixture of the checked-container tests: runs a statement that must
// stop the program and hands back what it left in ./karven.err.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "kernel/foundation/raw_memory.h"
#include "support/temp_dir_test.h"

namespace vek_test {

class VekTest : public testing_support::TempDirTest {
 protected:
  void TearDown() override {
    kernel::testing_hooks::FailAllocation(0);
    TempDirTest::TearDown();
  }

  // Runs `stop` in a forked child, expects exit code `code`, returns the
  // error file it wrote and removes it for the next case.
  std::string StopText(const std::function<void()>& stop, int code = 2) {
    ClearErr();
    EXPECT_EXIT(stop(), ::testing::ExitedWithCode(code), "");
    std::string text = ErrFile();
    ClearErr();
    return text;
  }

  // The error file so far, removed afterwards.
  std::string TakeErr() {
    std::string text = ErrFile();
    ClearErr();
    return text;
  }

  void ClearErr() { std::filesystem::remove(dir() / "karven.err"); }
};

}  // namespace vek_test
