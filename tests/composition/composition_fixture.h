// The built-in atom table (C H Br Cl F I N O P S Si) in a fresh installation folder, and small helpers to
// make peak groups and spectra for the composition tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kernel/foundation/paths_fixture.h"
#include "spectra/atomtab.h"
#include "spectra/cluster.h"
#include "spectra/empform.h"
#include "spectra/peak_spectrum.h"

namespace composition_testing {

class CompositionTest : public paths_testing::PathsTest {
 protected:
  void SetUp() override {
    PathsTest::SetUp();
    ASSERT_TRUE(ms_paths.Init(root(), "co"));
    ms_paths.continue_fl = true;
    std::filesystem::create_directory(ms_paths.bin_dir);
    ASSERT_TRUE(atoms.read_default());
    ms_paths.DeleteWarningLog();
  }

  // Chemists' notation: a symbol without a count stands once ("C2H6O").
  EmpForm Formula(const char* text) {
    std::string full;
    for (size_t i = 0; text[i] != '\0'; ++i) {
      full += text[i];
      const char next = text[i + 1];
      const bool symbolEnds = std::isalpha(static_cast<unsigned char>(text[i])) &&
                              (next == '\0' || std::isupper(static_cast<unsigned char>(next)));
      if (symbolEnds) full += '1';
    }
    return EmpForm(atoms, full.c_str());
  }

  // A cluster over [first, first + values - 1].
  static cluster Group(unsigned first, std::initializer_list<float> values) {
    std::vector<float> v(values);
    return cluster(first, first + static_cast<unsigned>(v.size()) - 1, v.data());
  }

  // A grouped spectrum from (mass, intensity) peaks.
  spectrum Spectrum(std::initializer_list<std::pair<int, float>> list) {
    std::vector<peak> peaks;
    for (const auto& [m, v] : list) peaks.push_back(peak{m, v});
    spectrum s;
    EXPECT_TRUE(s.SetPeaks(peaks, "out of memory (test)"));
    return s;
  }

  atomtab atoms;
};

}  // namespace composition_testing
