// A paths record in a temporary installation with the program's atom table built from the defaults, as
// the workbench's start-up leaves them, and the display settings off.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/transpec_win.h"
#include "kernel/foundation/paths_fixture.h"
#include "spectra/program_tables.h"

namespace app_testing {

class AppTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    std::filesystem::create_directories(root() + "bin");
    ASSERT_TRUE(ms_paths.Init(root(), "app"));
    ms_paths.continue_fl = true;
    ASSERT_TRUE(program_atoms.read_default());
    TranSpecWin::ResetDisplay();
  }
  void TearDown() override {
    TranSpecWin::ResetDisplay();
    PathsTest::TearDown();
  }
};

// A valid spectrum of the given peaks (mass, intensity).
inline TranSpecWin Spectrum(uint32_t ident, std::initializer_list<std::pair<int, float>> peaks) {
  TranSpecWin t;
  VEK_1D<int32_t> m;
  VEK_1D<float> in;
  const int n = static_cast<int>(peaks.size());
  m.ReAlloc(KPOS, n);
  in.ReAlloc(KPOS, n);
  m.x1_used = n;
  in.x1_used = n;
  int i = 0;
  for (const auto& p : peaks) {
    ++i;
    m(KPOS, i) = p.first;
    in(KPOS, i) = p.second;
  }
  if (n > 0) {
    t.SetPeaks(ident, m, in, 1, static_cast<uint32_t>(n));
  } else {
    t.valid = true;
    t.ident = ident;
  }
  return t;
}

}  // namespace app_testing
