// A paths record in a temporary installation with the program's atom table built from the defaults, as
// the workbench's start-up leaves them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/program_tables.h"
#include "spectra/transpec.h"

namespace workbench_testing {

class WorkbenchTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    std::filesystem::create_directories(root() + "bin");
    ASSERT_TRUE(ms_paths.Init(root(), "app"));
    ms_paths.continue_fl = true;
    ASSERT_TRUE(program_atoms.read_default());
  }
};

// A valid spectrum of the given peaks (mass, intensity).
template <class Spectrum = TranSpec>
inline Spectrum SpectrumOf(uint32_t ident, std::initializer_list<std::pair<int, float>> peaks) {
  Spectrum t;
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

}  // namespace workbench_testing
