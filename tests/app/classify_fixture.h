// The classification dialogs' tests: the classification fixtures of the workbench's tests (see
// tests/workbench/classify_fixture.h) in a temporary installation with the display settings off.
#pragma once

#include "app_fixture.h"
#include "workbench/classify_fixture.h"

namespace app_testing {

class ClassifyTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    workbench_testing::InstallClassifyData(ms_paths);
  }

  static TranSpecWin KetoneSpectrum() { return workbench_testing::KetoneSpectrumOf<TranSpecWin>(); }
};

}  // namespace app_testing
