// The built-in atom table (C H Br Cl F I N O P S Si) in a fresh installation folder, and small helpers to
// make peak groups and spectra for the composition tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "spectra/cluster.h"
#include "spectra/peak_spectrum.h"
#include "spectra/installation_fixture.h"

namespace composition_testing {

class CompositionTest : public installation_testing::InstallationTest {
 protected:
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
};

}  // namespace composition_testing
