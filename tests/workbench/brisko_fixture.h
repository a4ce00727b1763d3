// The composition window tests: the workbench installation with the program's restrictions attached, all
// element limits open, the checkout's learn file, and spectra made of peaks or read from a fixture.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "workbench/workbench_fixture.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/program_tables.h"

namespace brisko_testing {

inline const std::string kLearnFile = std::string(KARVEN_SOURCE_DATA) + "/lrn/m1.lrn";

class BriskoTest : public workbench_testing::WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    program_restrictions.init();
    program_atoms.restrictions = &program_restrictions;
    program_atoms.restrictOn = false;
    program_atoms.derivIndex = program_atoms.derivCount = program_atoms.lossIndex = 1;
    for (unsigned i = 1; i <= program_atoms.count; ++i) {
      program_atoms.lower[i] = 0;
      program_atoms.upper[i] = 255;
    }
  }
  void TearDown() override {
    program_atoms.restrictions = nullptr;
    WorkbenchTest::TearDown();
  }

  // Only the elements named stay open; every other one is 0..0.
  static void OnlyElements(std::initializer_list<const char*> symbols) {
    for (unsigned i = 1; i <= program_atoms.count; ++i) program_atoms.upper[i] = 0;
    for (const char* s : symbols) program_atoms.upper[program_atoms.get_nu_by_sym(s)] = 255;
  }

  static TranSpec FromPeaks(uint32_t ident, const std::vector<std::pair<int, float>>& peaks) {
    TranSpec t;
    VEK_1D<int32_t> m;
    VEK_1D<float> in;
    const int n = static_cast<int>(peaks.size());
    m.ReAlloc(KPOS, n);
    in.ReAlloc(KPOS, n);
    m.x1_used = in.x1_used = n;
    for (int i = 1; i <= n; ++i) {
      m(KPOS, i) = peaks[static_cast<size_t>(i - 1)].first;
      in(KPOS, i) = peaks[static_cast<size_t>(i - 1)].second;
    }
    t.SetPeaks(ident, m, in, 1, static_cast<uint32_t>(n));
    return t;
  }

  // The benzene spectrum of RDKit isotope patterns (tools/fixtures/gen_brisko_benzene.py).
  static TranSpec Benzene() {
    std::ifstream in(KARVEN_WORKBENCH_TEST_DATA "/brisko_c6h6.txt");
    std::vector<std::pair<int, float>> peaks;
    int m = 0;
    float v = 0;
    while (in >> m >> v) peaks.emplace_back(m, v);
    EXPECT_GT(peaks.size(), 10u);
    return FromPeaks(78, peaks);
  }

  // Isotope patterns of the formulas, scaled, summed into one spectrum.
  static TranSpec Patterns(uint32_t ident, const std::vector<std::pair<const char*, float>>& ions) {
    std::vector<float> sum(1000, 0.0f);
    for (const auto& [formula, height] : ions) {
      const cluster c(EmpForm(program_atoms, formula));
      for (unsigned mass = c.first; mass <= c.last && mass < sum.size(); ++mass) sum[mass] += height * c.value(mass);
    }
    std::vector<std::pair<int, float>> peaks;
    for (unsigned mass = 1; mass < sum.size(); ++mass)
      if (sum[mass] >= 0.05f) peaks.emplace_back(static_cast<int>(mass), sum[mass]);
    return FromPeaks(ident, peaks);
  }
};

}  // namespace brisko_testing
