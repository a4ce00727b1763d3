// The classification's tests: a temporary installation whose default classifier file and class information
// are the fixtures of tests/workbench/data and whose substructure folder holds the fixtures' ".sub" files; the
// spectra are a hand-made one with the peaks of a methyl ketone and, when the shared EI spectra are there,
// 2,5-heptanedione (ident 1003).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "kernel/foundation/ms_paths.h"
#include "shared_spectra.h"
#include "support/shared_data.h"
#include "workbench_fixture.h"

namespace workbench_testing {

inline std::string ClassifyData(const std::string& name) {
  return std::string(KARVEN_WORKBENCH_TEST_DATA) + "/" + name;
}

// The fixtures as the installation's default classifier file and class information, and their ".sub" files
// in its substructure folder.
inline void InstallClassifyData(MS_PATHS& paths) {
  paths.classifier_file = ClassifyData("sortavo.mcl");
  paths.classinfo_file = ClassifyData("classes.mci");
  std::filesystem::create_directories(paths.vedra_sub_dir);
  for (const auto& e : std::filesystem::directory_iterator(ClassifyData("sub")))
    std::filesystem::copy_file(e.path(), paths.vedra_sub_dir + e.path().filename().string());
}

// Peaks of a methyl ketone: CH3CO+ at 43 as the base peak, the butyl ion at 57, little at 71 and 91.
template <class Spectrum = TranSpec>
Spectrum KetoneSpectrumOf() {
  return SpectrumOf<Spectrum>(77, {{15, 12.0f}, {27, 8.0f}, {29, 6.0f}, {43, 100.0f}, {57, 65.0f}, {58, 10.0f},
                                   {71, 16.5f}, {85, 9.0f}, {91, 0.3f}, {113, 4.0f}, {128, 3.0f}});
}

class ClassifyTest : public WorkbenchTest {
 protected:
  void SetUp() override {
    WorkbenchTest::SetUp();
    InstallClassifyData(ms_paths);
  }

  static std::string Data(const std::string& name) { return ClassifyData(name); }
  static TranSpec KetoneSpectrum() { return KetoneSpectrumOf(); }
  // 2,5-heptanedione from the shared EI spectra; nullopt when they are not beside the checkout.
  static std::optional<TranSpec> SharedSpectrum(uint32_t ident) { return SharedEiSpectrum(ident); }
};

}  // namespace workbench_testing
