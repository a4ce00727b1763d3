// A paths record in a temporary installation with the program's atom table built from the defaults, as
// the workbench's start-up leaves them, and the display settings off.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/transpec_win.h"
#include "workbench/workbench_fixture.h"

namespace app_testing {

class AppTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    TranSpecWin::ResetDisplay();
  }
  void TearDown() override {
    TranSpecWin::ResetDisplay();
    WorkbenchTest::TearDown();
  }
};

// A valid spectrum of the given peaks (mass, intensity).
inline TranSpecWin Spectrum(uint32_t ident, std::initializer_list<std::pair<int, float>> peaks) {
  return workbench_testing::SpectrumOf<TranSpecWin>(ident, peaks);
}

}  // namespace app_testing
