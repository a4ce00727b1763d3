// The classification dialogs' tests: a temporary installation whose default classifier file and class
// information are the fixtures of tests/app/data and whose substructure folder holds the fixtures' ".sub"
// files; the spectra are a hand-made one with the peaks of a methyl ketone and, when the shared EI spectra
// are there, 2,5-heptanedione (ident 1003).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/spectra_document.h"
#include "app_fixture.h"
#include "shared_spectrum.h"
#include "support/shared_data.h"

namespace app_testing {

class ClassifyTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ms_paths.classifier_file = Data("sortavo.mcl");
    ms_paths.classinfo_file = Data("classes.mci");
    std::filesystem::create_directories(ms_paths.vedra_sub_dir);
    for (const auto& e : std::filesystem::directory_iterator(Data("sub")))
      std::filesystem::copy_file(e.path(), ms_paths.vedra_sub_dir + e.path().filename().string());
  }

  static std::string Data(const std::string& name) { return std::string(KARVEN_TEST_DATA) + "/" + name; }

  // Peaks of a methyl ketone: CH3CO+ at 43 as the base peak, the butyl ion at 57, little at 71 and 91.
  static TranSpecWin KetoneSpectrum() {
    return Spectrum(77, {{15, 12.0f}, {27, 8.0f}, {29, 6.0f}, {43, 100.0f}, {57, 65.0f}, {58, 10.0f},
                         {71, 16.5f}, {85, 9.0f}, {91, 0.3f}, {113, 4.0f}, {128, 3.0f}});
  }

  // 2,5-heptanedione from the shared EI spectra; nullopt when they are not beside the checkout.
  static std::optional<TranSpecWin> SharedSpectrum(uint32_t ident) { return SharedEiSpectrum(ident); }
};

}  // namespace app_testing
